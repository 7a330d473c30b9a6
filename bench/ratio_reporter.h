// Console output as usual, plus a closing table that sets every fenwix measurement beside the
// standard-library measurement of the same work. Two runs are a pair when their names differ
// only in one path component, "fenwix" on one side and "std" on the other:
// "string/construct/fenwix" and "string/construct/std" are the work "string/construct".
#ifndef FENWIX_BENCH_RATIO_REPORTER_H
#define FENWIX_BENCH_RATIO_REPORTER_H

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& reports) override;
    // Prints "work  fenwix  std  ratio" (real time per iteration; ratio = fenwix / std).
    void Finalize() override;

private:
    // Real time per iteration in nanoseconds. With repetitions the mean aggregate wins; when
    // only single runs were reported, their average stands in.
    struct Side {
        std::vector<double> samples;
        std::optional<double> mean;

        std::optional<double> nanoseconds() const;
    };
    struct Work {
        Side fenwix;
        Side standard;
    };

    void record(const Run& run);

    // Works in the order their first run finished, so the table follows the console listing.
    std::vector<std::string> order_;
    std::map<std::string, Work> works_;
};

#endif
