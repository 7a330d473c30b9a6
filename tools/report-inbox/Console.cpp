/*
 * Answers the console's requests with JSON. handle refuses other methods, then chooses reports()
 * or versions() by the last part of the path. Both sort the store's rows into a map by game set
 * and then write that map out. versions() first has the checks' log read, so a GET can add counts
 * to the store. A response is built only from finished text, so an exception midway gives a 503
 * and never half an answer.
 */
#include "Console.h"

#include "ConsoleSchema.h"
#include "Json.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace inbox {

namespace {

using GameSet = std::optional<std::string>;

// Game sets in the order the console shows them: by number when both are numbers, else as
// text, and reports without a game set last.
struct GameSetOrder {
    bool operator()(const GameSet& a, const GameSet& b) const {
        // Two missing game sets compare as equal, so all reports without one share a single entry
        // of the map.
        if (!a || !b) {
            return a.has_value() && !b.has_value();
        }
        const bool numbers = a->find_first_not_of("0123456789") == std::string::npos &&
                             b->find_first_not_of("0123456789") == std::string::npos;
        // Of two numbers the one with fewer digits comes first ("9" before "10"), and equal
        // lengths compare correctly as text. Nothing is converted, so no length can overflow.
        if (numbers && a->size() != b->size()) {
            return a->size() < b->size();
        }
        return *a < *b;
    }
};

// Every answer of the console is built here, errors included, so all of them forbid caching: the
// counts change with each report or check.
Response json(int status, const char* reason, std::string body) {
    Response response{status,
                      reason,
                      std::move(body) + "\n",
                      "application/json; charset=utf-8",
                      {"Cache-Control: no-store", "X-Content-Type-Options: nosniff"}};
    return response;
}

Response failure(int status, const char* reason, const std::string& message) {
    // The message goes through JsonWriter because it can hold the request's path, whose quotes or
    // backslashes would otherwise break the JSON.
    JsonWriter out;
    out.beginObject().key("error").string(message).endObject();
    return json(status, reason, out.text());
}

void writeReport(JsonWriter& out, const StoredReport& report) {
    // A field the report lacks is passed to stringOrNull and not skipped, so each report has the
    // same keys whatever could be read from it.
    const ReportFields& f = report.fields;
    out.beginObject()
        .key("id")
        .number(report.id)
        .key("receivedAt")
        .string(report.receivedAt)
        .key("heading")
        .stringOrNull(f.heading)
        .key("product")
        .stringOrNull(f.product)
        .key("skinnedGame")
        .stringOrNull(f.skinnedGame)
        .key("processVersion")
        .stringOrNull(f.processVersion)
        .key("systemException")
        .stringOrNull(f.systemException)
        .key("errorCount")
        .stringOrNull(f.errorCount)
        .key("osVersion")
        .stringOrNull(f.osVersion)
        .key("customText")
        .stringOrNull(f.customText)
        .key("signature")
        .string(report.signature)
        .key("problems")
        .beginArray();
    for (const std::string& problem : f.problems) {
        out.string(problem);
    }
    out.endArray().key("raw").string(report.raw).endObject();
}

void writeDays(JsonWriter& out, const std::map<std::string, std::int64_t>& days) {
    out.beginArray();
    // The keys are "YYYY-MM-DD", so the map's text order is the order of time. Days without a
    // count are left out, not written as 0.
    for (const auto& [day, count] : days) {
        out.beginObject().key("day").string(day).key("count").number(count).endObject();
    }
    out.endArray();
}

}  // namespace

Response Console::handle(const Request& request) {
    if (request.method != "GET" && request.method != "HEAD") {
        Response refused = failure(405, "Method Not Allowed", "the console's data are read only");
        refused.headers.emplace_back("Allow: GET, HEAD");
        return refused;
    }
    // "/console/api/reports" leaves "reports". The prefix itself is not compared: the caller must
    // send only paths below it. std::min matters because substr throws when it starts beyond the
    // end, and this line stands outside the try.
    const std::string page =
        request.path.substr(std::min(request.path.size(), kConsoleApiPath.size()));
    try {
        if (page == "reports") {
            return json(200, "OK", reports());
        }
        if (page == "versions") {
            return json(200, "OK", versions());
        }
        return failure(404, "Not Found", "the console has no data at " + request.path);
    } catch (const std::exception& error) {
        // The cause goes to the worker's log only; the client gets a general message.
        std::cerr << "fenwix-inbox: console: " << error.what() << std::endl;
        return failure(503, "Service Unavailable",
                       "the store cannot be read; see the worker's log");
    }
}

std::string Console::reports() {
    // What the answer holds for one game set, gathered from three queries.
    struct Set {
        std::int64_t reports = 0;
        std::map<std::string, std::int64_t> perDay;
        std::vector<GroupSummary> groups;
        std::vector<StoredReport> latest;
    };
    // The loops below share this map, and operator[] makes a set's entry when any of them first
    // meets it. The entries may therefore be filled in part, and the writing below copes with
    // empty lists.
    std::map<GameSet, Set, GameSetOrder> sets;
    for (const DayCount& day : store_.reportsPerDay()) {
        Set& set = sets[day.product];
        set.reports += day.count;
        set.perDay[day.day] += day.count;
    }
    for (GroupSummary& group : store_.topGroups()) {
        // std::move only casts here; the group is emptied inside push_back, after its product has
        // served as the key.
        sets[group.group.product].groups.push_back(std::move(group));
    }
    for (StoredReport& report : store_.latestReports()) {
        sets[report.fields.product].latest.push_back(std::move(report));
    }
    JsonWriter out;
    out.beginObject().key("gameSets").beginArray();
    for (const auto& [gameSet, set] : sets) {
        out.beginObject().key("gameSet").stringOrNull(gameSet).key("reports").number(set.reports);
        // The query counts a game set's groups before it cuts the list and repeats that figure in
        // each row, so the first row is enough: with 25 groups, ten are listed and each says 25.
        out.key("groups").number(set.groups.empty() ? 0 : set.groups.front().groupsOfGameSet);
        out.key("perDay");
        writeDays(out, set.perDay);
        out.key("topGroups").beginArray();
        for (const GroupSummary& summary : set.groups) {
            const ReportGroup& group = summary.group;
            out.beginObject()
                .key("signature")
                .string(group.signature)
                .key("count")
                .number(group.count)
                .key("firstId")
                .number(group.firstId)
                .key("firstSeen")
                .string(group.firstAt)
                .key("lastSeen")
                .string(group.lastAt)
                .key("customText")
                .stringOrNull(summary.customText)
                .endObject();
        }
        out.endArray().key("latest").beginArray();
        for (const StoredReport& report : set.latest) {
            writeReport(out, report);
        }
        out.endArray().endObject();
    }
    // The limits let a reader tell a list that was cut from a complete one. The constants stand
    // beside the same figures in the query text of ConsoleSchema.h; change both together, or the
    // answer states a limit that the queries do not use.
    out.endArray()
        .key("limits")
        .beginObject()
        .key("topGroups")
        .number(kTopGroups)
        .key("latest")
        .number(kLatestReports)
        .endObject()
        .endObject();
    return out.text();
}

std::string Console::versions() {
    JsonWriter out;
    out.beginObject().key("configured").boolean(checksLog_ != nullptr);
    // ChecksLog's constructor makes the check tables, so without a log they may not exist;
    // returning here keeps the queries below from running.
    if (checksLog_ == nullptr) {
        return out.endObject().text();
    }
    // Must come before the position and the counts are read, or the answer would lack the lines
    // just added. A problem does not end the request: the counts so far are sent with the error
    // beside them.
    const std::string problem = checksLog_->ingest();
    const CheckLogPosition position = store_.checkLogPosition();
    struct Version {
        std::int64_t checks = 0;
        std::map<std::string, std::int64_t> perDay;
    };
    // The checks of one game set, with its versions kept in their text's order.
    struct Set {
        std::int64_t checks = 0;
        std::map<std::string, Version> versions;
    };
    std::map<GameSet, Set, GameSetOrder> sets;
    // Each row is added at three levels: 5 checks of a version on one day raise the game set's
    // total, the version's total and that day's count by 5.
    for (const CheckCount& count : store_.checkCounts()) {
        Set& set = sets[count.gameSet];
        Version& version = set.versions[count.version];
        set.checks += count.count;
        version.checks += count.count;
        version.perDay[count.day] += count.count;
    }
    out.key("log")
        .beginObject()
        .key("path")
        .string(checksLog_->path())
        .key("error")
        .stringOrNull(problem.empty() ? std::optional<std::string>() : problem)
        .key("lines")
        .number(position.lines)
        .key("malformed")
        .number(position.malformed)
        .key("behind")
        .boolean(checksLog_->behind())
        .endObject();
    out.key("gameSets").beginArray();
    for (const auto& [gameSet, set] : sets) {
        // Holds pointers into set.versions instead of copies of the daily counts. They stay valid
        // because the map is not changed while it is written out.
        std::vector<std::pair<std::string, const Version*>> byChecks;
        for (const auto& [name, version] : set.versions) {
            byChecks.emplace_back(name, &version);
        }
        // Most asked first; versions asked as often in their text's order.
        std::stable_sort(byChecks.begin(), byChecks.end(), [](const auto& a, const auto& b) {
            return a.second->checks > b.second->checks;
        });
        out.beginObject().key("gameSet").stringOrNull(gameSet).key("checks").number(set.checks);
        out.key("versions").beginArray();
        for (const auto& [name, version] : byChecks) {
            out.beginObject().key("version").string(name).key("checks").number(version->checks);
            out.key("perDay");
            writeDays(out, version->perDay);
            out.endObject();
        }
        out.endArray().endObject();
    }
    return out.endArray().endObject().text();
}

}  // namespace inbox
