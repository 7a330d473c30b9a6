// The benchmark program: the usual Google Benchmark flags, console output, and a closing table
// of fenwix / standard-library ratios.
#include "ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <vector>

int main(int argc, char** argv) {
    // Short by default so the whole suite stays quick; an explicit --benchmark_min_time comes
    // later on the command line and wins.
    static char defaultMinTime[] = "--benchmark_min_time=0.05";
    std::vector<char*> args(argv, argv + argc);
    args.insert(args.begin() + (argc > 0 ? 1 : 0), defaultMinTime);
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
