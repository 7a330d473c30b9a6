// Running a test's checks in a child process that reports to nobody: the checks' failures go to
// the child's standard error, which the parent shows when the child fails. Use it as the
// statement of EXPECT_EXIT(..., ::testing::ExitedWithCode(0), "").
#ifndef FENWIX_TESTS_SUPPORT_CHILD_CHECKS_H
#define FENWIX_TESTS_SUPPORT_CHILD_CHECKS_H

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace fenwix_test {

// Runs checks and ends the process with 0 when none of them failed, 1 otherwise.
[[noreturn]] inline void runChecksAndExit(const std::function<void()>& checks) {
    ::testing::TestPartResultArray results;
    {
        const ::testing::ScopedFakeTestPartResultReporter collect(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &results);
        checks();
    }
    bool failed = false;
    for (int i = 0; i < results.size(); ++i) {
        const ::testing::TestPartResult& result = results.GetTestPartResult(i);
        if (result.failed()) {
            failed = true;
            std::fprintf(stderr, "%s:%d: %s\n", result.file_name() ? result.file_name() : "?",
                         result.line_number(), result.message());
        }
    }
    std::exit(failed ? 1 : 0);
}

}  // namespace fenwix_test

#endif
