// Console output of each benchmark's median and coefficient of variation over its repetitions,
// then a closing table that sets every fenwix measurement beside the standard-library or
// plain-program measurement of the same work. Two runs are a pair when their names differ only
// in one path component, "fenwix" on one side and "std" on the other:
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

    // Keeps every repetition for the table; the console shows the median and cv aggregates of a
    // benchmark that repeats, and single runs and failures as they come.
    void ReportRuns(const std::vector<Run>& reports) override;
    // Prints "work  fenwix  cv  std  cv  ratio  goal": medians of the real time per iteration,
    // their coefficients of variation, ratio = fenwix median / std median, and the ratio the
    // work aims at where it has one.
    void Finalize() override;

private:
    // Real time per iteration in nanoseconds, one sample per repetition.
    struct Side {
        std::vector<double> samples;

        std::optional<double> median() const;
        // Standard deviation over mean; none below two samples.
        std::optional<double> variation() const;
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
