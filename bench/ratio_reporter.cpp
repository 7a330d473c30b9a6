/*
 * Collects the samples of each benchmark repetition and prints a closing table that compares the
 * two sides of each work. ReportRuns passes each run to record, which files its time under a work
 * name and a side, and then hands the base reporter only the runs the console should show.
 * Finalize reads what record gathered: order_ gives the rows their order and works_ holds the
 * samples, so it has to come after the last ReportRuns. The helpers turn an absent value into "-",
 * which lets a work with one side measured still get a row.
 */
#include "ratio_reporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <ostream>
#include <sstream>

namespace {

// These two words serve both as the path component that record looks for and as the column
// headings in Finalize, so changing one changes which benchmarks are paired.
const char kFenwix[] = "fenwix";
const char kStandard[] = "std";

// The ratios the library aims at (fenwix / peer); printed beside the measured ones.
struct Goal {
    const char* work;
    double ratio;
};
// The work is the benchmark's name with its side component taken out, and formatGoal compares it
// exactly. A benchmark that is renamed without its entry here loses its goal with no message.
const Goal kGoals[] = {
    {"update/check", 1.0},
    // Over TLS the handshake is both sides' system library; what is the library's own is the
    // rest of the exchange.
    {"update/check_tls", 1.2},
    {"store/load_settings", 1.2},
    {"ads/sync20", 1.0},
    {"ads/sync20_tls", 1.2},
    // Checking the archives a signed answer gives adds at most 5 %.
    {"ads/sync20_signed", 1.05},
    {"store/walk_40000", 1.2},
};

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

std::string formatVariation(std::optional<double> cv) {
    if (!cv) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", *cv * 100);
    return text;
}

// There is no ratio when a side has no samples or the standard median is zero, which also keeps
// the division defined.
std::optional<double> ratioOf(std::optional<double> fenwix, std::optional<double> standard) {
    if (!fenwix || !standard || *standard <= 0) {
        return std::nullopt;
    }
    return *fenwix / *standard;
}

std::string formatRatio(std::optional<double> ratio) {
    if (!ratio) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", *ratio);
    return text;
}

// "<= 1.20 met" / "<= 1.20 not met", or nothing for a work without a goal.
std::string formatGoal(const std::string& work, std::optional<double> ratio) {
    for (const Goal& goal : kGoals) {
        if (work == goal.work) {
            char text[32];
            std::snprintf(text, sizeof text, "<= %.2f %s", goal.ratio,
                          !ratio                 ? ""
                          : *ratio <= goal.ratio ? "met"
                                                 : "not met");
            return text;
        }
    }
    return "";
}

// What the console shows of a batch: for repeated benchmarks the median and cv only.
bool shownOnConsole(const benchmark::BenchmarkReporter::Run& run) {
    if (run.error_occurred) {
        return true;
    }
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) {
        return run.aggregate_name == "median" || run.aggregate_name == "cv";
    }
    // Single repetitions of a repeated benchmark are held back here, since their median and cv
    // stand for them.
    return run.repetitions <= 1;
}

}  // namespace

std::optional<double> RatioReporter::Side::median() const {
    if (samples.empty()) {
        return std::nullopt;
    }
    // Sorts a copy, because the method is const and samples stay in the order they were recorded.
    std::vector<double> sorted = samples;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper of the two middle values: 1, 2, 3, 4 gives index 2 and
    // a median of (2 + 3) / 2 = 2.5.
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

std::optional<double> RatioReporter::Side::variation() const {
    if (samples.size() < 2) {
        return std::nullopt;
    }
    const double mean = std::accumulate(samples.begin(), samples.end(), 0.0) / samples.size();
    double squares = 0;
    for (double sample : samples) {
        squares += (sample - mean) * (sample - mean);
    }
    if (mean <= 0) {
        return std::nullopt;
    }
    // Divides by one less than the count, the sample standard deviation, hence the need for two
    // samples. For 90, 100 and 110 the squares sum to 200, the deviation is 10 and the result 0.1,
    // shown as "10.0%".
    return std::sqrt(squares / (samples.size() - 1)) / mean;
}

void RatioReporter::ReportRuns(const std::vector<Run>& reports) {
    std::vector<Run> shown;
    for (const Run& run : reports) {
        // Recorded before the console filter, so the repetitions the console leaves out still
        // reach the table.
        record(run);
        if (shownOnConsole(run)) {
            shown.push_back(run);
        }
    }
    if (!shown.empty()) {
        ConsoleReporter::ReportRuns(shown);
    }
}

void RatioReporter::record(const Run& run) {
    // Aggregates are computed from the repetitions already recorded; taking them in as well would
    // count those times twice.
    if (run.error_occurred || run.run_type == Run::RT_Aggregate) {
        return;
    }
    // The name and arguments only: the run's settings (iterations, repeats, real_time) are not
    // part of the work.
    std::string name = run.run_name.function_name;
    if (!run.run_name.args.empty()) {
        name += "/" + run.run_name.args;
    }
    std::vector<std::string> parts = splitPath(name);
    // The whole component has to match, wherever it stands: "sort/std/64" belongs to the work
    // "sort/64". A benchmark with neither word is left out of the table.
    auto sidePart = std::find_if(parts.begin(), parts.end(), [](const std::string& part) {
        return part == kFenwix || part == kStandard;
    });
    if (sidePart == parts.end()) {
        return;
    }
    // Read before the erase, which invalidates the iterator.
    const bool isFenwix = *sidePart == kFenwix;
    parts.erase(sidePart);

    std::string work;
    for (const std::string& part : parts) {
        work += work.empty() ? part : "/" + part;
    }
    // An existing entry is left as it is, so a work enters order_ once, on its first run, and each
    // name in order_ has an entry for Finalize to look up.
    auto [entry, inserted] = works_.try_emplace(work);
    if (inserted) {
        order_.push_back(work);
    }

    // The adjusted time is per iteration in the run's own unit. Dividing by the unit's multiplier
    // gives seconds: 250 us / 1e6 * 1e9 = 250,000 ns. Sides that report in different units thus
    // stay comparable.
    const double ns =
        run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    Side& side = isFenwix ? entry->second.fenwix : entry->second.standard;
    side.samples.push_back(ns);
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
    // The "*" in the format takes its width as an int, so the size is converted first.
    const int width = static_cast<int>(workWidth);
    // The goal column last, left out of the works without one.
    const char* const format = "%-*s  %12s  %6s  %12s  %6s  %6s";
    out << "\nMedians of the repetitions' real time per iteration, each with its coefficient of "
           "variation;\nratio = fenwix median / std median.\n\n";
    std::snprintf(line, sizeof line, format, width, workHeader.c_str(), kFenwix, "cv", kStandard,
                  "cv", "ratio");
    // The sum follows the widths and gaps in format, plus 12 for the goal column; a change to the
    // columns has to be made in both places.
    out << line << "  goal\n"
        << std::string(workWidth + 2 + 12 + 2 + 6 + 2 + 12 + 2 + 6 + 2 + 6 + 2 + 12, '-') << '\n';
    for (const std::string& work : order_) {
        const Work& times = works_.at(work);
        const std::optional<double> fenwix = times.fenwix.median();
        const std::optional<double> standard = times.standard.median();
        const std::optional<double> ratio = ratioOf(fenwix, standard);
        std::snprintf(
            line, sizeof line, format, width, work.c_str(), formatTime(fenwix).c_str(),
            formatVariation(times.fenwix.variation()).c_str(), formatTime(standard).c_str(),
            formatVariation(times.standard.variation()).c_str(), formatRatio(ratio).c_str());
        const std::string goal = formatGoal(work, ratio);
        out << line << (goal.empty() ? "" : "  " + goal) << '\n';
    }
    out.flush();
}
