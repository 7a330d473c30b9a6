#include "ratio_reporter.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <sstream>

namespace {

const char kFenwix[] = "fenwix";
const char kStandard[] = "std";

std::vector<std::string> splitPath(const std::string& name) {
    std::vector<std::string> parts;
    std::istringstream in(name);
    std::string part;
    while (std::getline(in, part, '/')) {
        parts.push_back(part);
    }
    return parts;
}

// Times span nanoseconds to milliseconds across the suite; a unit per cell keeps them readable.
// The ratio column is what compares.
std::string formatTime(std::optional<double> ns) {
    if (!ns) {
        return "-";
    }
    char text[32];
    if (*ns < 1e4) {
        std::snprintf(text, sizeof text, "%.1f ns", *ns);
    } else if (*ns < 1e7) {
        std::snprintf(text, sizeof text, "%.2f us", *ns / 1e3);
    } else {
        std::snprintf(text, sizeof text, "%.2f ms", *ns / 1e6);
    }
    return text;
}

std::string formatRatio(std::optional<double> fenwix, std::optional<double> standard) {
    if (!fenwix || !standard || *standard <= 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *fenwix / *standard);
    return text;
}

}  // namespace

std::optional<double> RatioReporter::Side::nanoseconds() const {
    if (mean) {
        return mean;
    }
    if (samples.empty()) {
        return std::nullopt;
    }
    return std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    for (const Run& run : reports) {
        record(run);
    }
    ConsoleReporter::ReportRuns(reports);
}

void RatioReporter::record(const Run& run) {
    if (run.error_occurred) {
        return;
    }
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    // Only the mean is a time per iteration; the other aggregates (median, stddev, cv) are not
    // comparable across the pair.
    if (aggregate && run.aggregate_name != "mean") {
        return;
    }

    std::vector<std::string> parts = splitPath(run.run_name.str());
    auto sidePart = std::find_if(parts.begin(), parts.end(), [](const std::string& part) {
        return part == kFenwix || part == kStandard;
    });
    if (sidePart == parts.end()) {
        return;
    }
    const bool isFenwix = *sidePart == kFenwix;
    parts.erase(sidePart);

    std::string work;
    for (const std::string& part : parts) {
        work += work.empty() ? part : "/" + part;
    }
    auto [entry, inserted] = works_.try_emplace(work);
    if (inserted) {
        order_.push_back(work);
    }

    const double ns =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    Side& side = isFenwix ? entry->second.fenwix : entry->second.standard;
    if (aggregate) {
        side.mean = ns;
    } else {
        side.samples.push_back(ns);
    }
}

void RatioReporter::Finalize() {
    if (order_.empty()) {
        return;
    }
    const std::string workHeader = "work";
    std::size_t workWidth = workHeader.size();
    for (const std::string& work : order_) {
        workWidth = std::max(workWidth, work.size());
    }

    std::ostream& out = GetOutputStream();
    char line[256];
    const int width = static_cast<int>(workWidth);
    out << '\n';
    std::snprintf(line, sizeof line, "%-*s  %12s  %12s  %7s\n", width, workHeader.c_str(), kFenwix,
                  kStandard, "ratio");
    out << line << std::string(workWidth + 2 + 12 + 2 + 12 + 2 + 7, '-') << '\n';
    for (const std::string& work : order_) {
        const Work& times = works_.at(work);
        const std::optional<double> fenwix = times.fenwix.nanoseconds();
        const std::optional<double> standard = times.standard.nanoseconds();
        std::snprintf(line, sizeof line, "%-*s  %12s  %12s  %7s\n", width, work.c_str(),
                      formatTime(fenwix).c_str(), formatTime(standard).c_str(),
                      formatRatio(fenwix, standard).c_str());
        out << line;
    }
    out.flush();
}
