// The benchmark program: the usual Google Benchmark flags, console output of each benchmark's
// median and coefficient of variation, and a closing table of fenwix / standard-library ratios.
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

int main(int argc, char** argv) {
    // Five repetitions of at least half a second each, so that a median and a spread can be
    // told; the benchmarks that take seconds per repetition ask fewer for themselves. Explicit
    // flags come later on the command line and win.
    static char defaultMinTime[] = "--benchmark_min_time=0.5";
    static char defaultRepetitions[] = "--benchmark_repetitions=5";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), {defaultMinTime, defaultRepetitions});
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);

    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) {
        return 1;
    }
    RatioReporter reporter(isatty(STDOUT_FILENO) ? RatioReporter::OO_ColorTabular
                                                 : RatioReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
