// Reports of two processes sharing one machine store at once all count.
// The processes are forked; the transaction between processes on Windows is
// registry_transaction_win32_test's.
#include "tests/report/report_fixture.h"
#include "tests/support/SelfProcess.h"

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

class ErrorCounterProcesses : public CountingReportTest {};

// Names the store that the reporting processes share.
constexpr char kSharedStore[] = "FENWIX_TEST_SHARED_STORE";
constexpr int kThreads = 8;
constexpr int kEachThread = 25;

// Run only as one of the reporting processes. A report spends most of its time in the prompt,
// so each process reports from several threads at once to keep the increments of both close
// together.
TEST_F(ErrorCounterProcesses, DISABLED_ReportsIntoTheSharedStore) {
    const char* store = std::getenv(kSharedStore);
    ASSERT_NE(nullptr, store);
    platform::selectRegistry({store, true, ""});
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int n = 0; n < kEachThread; ++n) {
                report();
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// Each report's read, increment and write is one change of the store: had two of them
// interleaved, a count would be lost. The reporting processes are started afresh rather than
// forked: a copy of this process would inherit the locks its scripted server's thread holds at
// that moment, the memory allocator's among them, and could wait on them for ever.
TEST_F(ErrorCounterProcesses, TwoProcessesReportingAtOnceLoseNoCount) {
    createKey(kOrvak);
    const std::string store = dir_ + "/registry.db";
    const std::vector<std::string> shared{std::string(kSharedStore) + "=" + store};
    SelfProcess first("ErrorCounterProcesses.DISABLED_ReportsIntoTheSharedStore", shared);
    SelfProcess second("ErrorCounterProcesses.DISABLED_ReportsIntoTheSharedStore", shared);
    EXPECT_EQ(0, first.wait());
    EXPECT_EQ(0, second.wait());
    EXPECT_EQ(dwordValue(2 * kThreads * kEachThread), value(kOrvak, kCounter));
    EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace fenwix_test
