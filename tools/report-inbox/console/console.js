// The publisher's console: reads the inbox worker's data below api/ and shows them. Report
// text comes from players' machines and may hold anything: it only ever reaches the page as
// text nodes (textContent), never as markup.
"use strict";

(function () {
    const SVG = "http://www.w3.org/2000/svg";
    // The chart and the version table show at most this many days, the latest ones.
    const CHART_DAYS = 60;
    const TABLE_DAYS = 14;

    // An element with attributes and children; strings become text nodes.
    function el(tag, attributes, ...children) {
        const node = document.createElement(tag);
        for (const [name, value] of Object.entries(attributes || {})) {
            node.setAttribute(name, value);
        }
        for (const child of children) {
            node.append(child instanceof Node ? child : document.createTextNode(String(child)));
        }
        return node;
    }

    function svg(tag, attributes, text) {
        const node = document.createElementNS(SVG, tag);
        for (const [name, value] of Object.entries(attributes)) {
            node.setAttribute(name, String(value));
        }
        if (text !== undefined) {
            node.textContent = text;
        }
        return node;
    }

    function gameSetName(gameSet) {
        return gameSet === null ? "No game set given" : "Game set " + gameSet;
    }

    function plural(count, one, many) {
        return count + " " + (count === 1 ? one : many);
    }

    // "YYYY-MM-DD" days from first to last, each one, at most the last limit of them.
    function dayRange(first, last, limit) {
        const days = [];
        const end = Date.parse(last + "T00:00:00Z");
        let at = Math.max(Date.parse(first + "T00:00:00Z"), end - (limit - 1) * 86400000);
        for (; at <= end; at += 86400000) {
            days.push(new Date(at).toISOString().slice(0, 10));
        }
        return days;
    }

    async function getJson(path) {
        const response = await fetch(path, { headers: { Accept: "application/json" } });
        if (!response.ok) {
            throw new Error(path + " answered " + response.status + " " + response.statusText);
        }
        return response.json();
    }

    // Bars of reports per day, the days without reports included.
    function dayChart(perDay) {
        const counts = new Map(perDay.map((d) => [d.day, d.count]));
        const days = dayRange(perDay[0].day, perDay[perDay.length - 1].day, CHART_DAYS);
        const most = Math.max(...days.map((d) => counts.get(d) || 0));
        const height = 150;
        const left = 36;
        const bottom = 24;
        const top = 12;
        // A day's slot is at most 40 units wide, so that a few days do not make wide slabs.
        const slot = Math.min(40, (760 - left - 8) / days.length);
        const width = Math.max(240, left + days.length * slot + 8);
        const chart = svg("svg", {
            class: "chart",
            viewBox: "0 0 " + width + " " + height,
            width: width,
            height: height,
            role: "img",
            "aria-label": "reports per day",
        });
        chart.append(svg("line", { class: "axis", x1: left, y1: height - bottom, x2: width - 4,
            y2: height - bottom }));
        chart.append(svg("text", { x: left - 6, y: top + 4, "text-anchor": "end" }, String(most)));
        chart.append(svg("text", { x: left - 6, y: height - bottom, "text-anchor": "end" }, "0"));
        // A label ("MM-DD") takes about 34 units.
        const labelEvery = Math.max(1, Math.ceil(34 / slot));
        days.forEach((day, i) => {
            const count = counts.get(day) || 0;
            const barHeight = most === 0 ? 0 : ((height - bottom - top) * count) / most;
            const x = left + i * slot + slot * 0.15;
            const bar = svg("rect", { class: "bar", x: x, y: height - bottom - barHeight,
                width: Math.max(1, slot * 0.7), height: barHeight });
            bar.append(svg("title", {}, day + ": " + plural(count, "report", "reports")));
            chart.append(bar);
            if (i % labelEvery === 0 || i === days.length - 1) {
                chart.append(svg("text", { x: x + slot * 0.35, y: height - 8, "text-anchor": "middle" },
                    day.slice(5)));
            }
        });
        return chart;
    }

    function groupTable(set) {
        const table = el("table", {},
            el("thead", {}, el("tr", {}, el("th", { class: "number" }, "Reports"),
                el("th", {}, "First seen"), el("th", {}, "Last seen"), el("th", {}, "Signature"),
                el("th", {}, "Custom text of the first report"))));
        const body = el("tbody");
        for (const group of set.topGroups) {
            body.append(el("tr", {}, el("td", { class: "number" }, group.count),
                el("td", {}, group.firstSeen), el("td", {}, group.lastSeen),
                el("td", { class: "mono" }, group.signature),
                el("td", {}, el("pre", {}, group.customText === null ? "(none)" : group.customText))));
        }
        table.append(body);
        return table;
    }

    const REPORT_FIELDS = [
        ["id", "Report"], ["receivedAt", "Received"], ["heading", "Heading"],
        ["product", "Game set"], ["skinnedGame", "Skinned game"],
        ["processVersion", "Process version"], ["systemException", "System exception"],
        ["errorCount", "Error count"], ["osVersion", "OS version"], ["signature", "Signature"],
    ];

    function reportDetails(report, open) {
        const rows = el("tbody");
        for (const [key, label] of REPORT_FIELDS) {
            const value = report[key];
            rows.append(el("tr", {}, el("th", {}, label),
                el("td", {}, value === null ? "(missing)" : String(value))));
        }
        rows.append(el("tr", {}, el("th", {}, "Custom text"),
            el("td", {}, el("pre", {}, report.customText === null ? "(missing)" : report.customText))));
        const problems = el("td", { class: "problem" });
        if (report.problems.length === 0) {
            problems.className = "";
            problems.append("none");
        }
        for (const problem of report.problems) {
            problems.append(el("div", {}, problem));
        }
        rows.append(el("tr", {}, el("th", {}, "Problems"), problems));
        rows.append(el("tr", {}, el("th", {}, "Raw text"), el("td", {}, el("pre", {}, report.raw))));
        const firstLine = (report.customText || "").split("\n")[0];
        const details = el("details", {},
            el("summary", {}, "#" + report.id + "  " + report.receivedAt + "  " + firstLine),
            el("table", {}, rows));
        details.open = open;
        return details;
    }

    function renderReports(data) {
        const holder = document.getElementById("report-sets");
        if (data.gameSets.length === 0) {
            holder.append(el("p", { class: "note" }, "No reports yet."));
        }
        for (const set of data.gameSets) {
            const card = el("div", { class: "card report-set" });
            card.append(el("h3", {}, gameSetName(set.gameSet)));
            card.append(el("p", { class: "note" }, plural(set.reports, "report", "reports") + " in " +
                plural(set.groups, "group", "groups") + "."));
            card.append(el("h4", {}, "Reports per day (UTC)"), dayChart(set.perDay));
            card.append(el("h4", {}, "Largest groups" + (set.groups > set.topGroups.length
                ? " (" + set.topGroups.length + " of " + set.groups + ")" : "")), groupTable(set));
            card.append(el("h4", {}, "Latest reports" + (set.reports > set.latest.length
                ? " (the " + set.latest.length + " newest)" : "")));
            set.latest.forEach((report, i) => card.append(reportDetails(report, i === 0)));
            holder.append(card);
        }
    }

    function versionTable(set) {
        const lastDays = set.versions.flatMap((v) => v.perDay.map((d) => d.day)).sort();
        const days = dayRange(lastDays[0], lastDays[lastDays.length - 1], TABLE_DAYS);
        const head = el("tr", {}, el("th", {}, "Version"), el("th", { class: "number" }, "Checks"));
        for (const day of days) {
            head.append(el("th", { class: "number" }, day.slice(5)));
        }
        const body = el("tbody");
        for (const version of set.versions) {
            const counts = new Map(version.perDay.map((d) => [d.day, d.count]));
            const share = el("span", { class: "share" });
            share.style.width = Math.max(2, Math.round((80 * version.checks) / set.checks)) + "px";
            const row = el("tr", {}, el("td", { class: "mono" }, version.version),
                el("td", { class: "number" }, share, String(version.checks)));
            for (const day of days) {
                row.append(el("td", { class: "number" }, counts.has(day) ? counts.get(day) : "·"));
            }
            body.append(row);
        }
        return el("table", { class: "versions" }, el("thead", {}, head), body);
    }

    function renderVersions(data) {
        const note = document.getElementById("checks-log");
        const holder = document.getElementById("version-sets");
        if (!data.configured) {
            note.textContent = "No log of update checks is configured: start fenwix-inbox with " +
                "--checks-log and the log that nginx writes with log_format fenwix_checks.";
            return;
        }
        const log = data.log;
        note.textContent = "Counted from " + log.path + ": " + plural(log.lines, "line", "lines") +
            ", " + log.malformed + " of them malformed and left out." +
            (log.error === null ? "" : " The log cannot be read now: " + log.error) +
            (log.behind ? " More of the log is still to be counted: reload the page." : "");
        if (data.gameSets.length === 0) {
            holder.append(el("p", { class: "note" }, "No update checks counted yet."));
        }
        for (const set of data.gameSets) {
            holder.append(el("div", { class: "card version-set" },
                el("h3", {}, gameSetName(set.gameSet)),
                el("p", { class: "note" }, plural(set.checks, "update check", "update checks") +
                    " by " + plural(set.versions.length, "version", "versions") +
                    "; the last days of checks, per version (UTC)."),
                versionTable(set)));
        }
    }

    async function load() {
        const status = document.getElementById("status");
        try {
            const [reports, versions] = await Promise.all([getJson("api/reports"),
                getJson("api/versions")]);
            renderReports(reports);
            renderVersions(versions);
            status.textContent = "As of " + new Date().toISOString().slice(0, 19).replace("T", " ") +
                " UTC";
            document.body.dataset.state = "ready";
        } catch (error) {
            status.textContent = "The console's data cannot be read: " + error.message;
            document.body.dataset.state = "failed";
            console.error("fenwix console: " + error.message);
        }
    }

    load();
})();
