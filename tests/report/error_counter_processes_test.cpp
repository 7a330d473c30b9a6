// Reports of two processes sharing one machine store at once all count.
#include "tests/report/report_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

class ErrorCounterProcesses : public CountingReportTest {};

// Each report's read, increment and write is one change of the store: had two of them
// interleaved, a count would be lost. A report spends most of its time in the prompt, so each
// process reports from several threads at once to keep the increments of both close together.
TEST_F(ErrorCounterProcesses, TwoProcessesReportingAtOnceLoseNoCount) {
    constexpr int kThreads = 8;
    constexpr int kEachThread = 25;
    constexpr int kEach = kThreads * kEachThread;
    createKey(kOrvak);
    const platform::RegistryLayout store{dir_ + "/registry.db", true, ""};
    // No connection of this process may cross fork().
    platform::selectRegistry({dir_ + "/none.db", false, ""});
    int gate[2];
    ASSERT_EQ(0, ::pipe(gate));
    std::vector<pid_t> children;
    for (int i = 0; i < 2; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) < 0) {
            }
            platform::selectRegistry(store);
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
            ::_exit(0);
        }
        ASSERT_GT(pid, 0);
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    platform::selectRegistry(store);
    EXPECT_EQ(dwordValue(2 * kEach), value(kOrvak, kCounter));
    EXPECT_TRUE(server_->requests().empty());
}

}  // namespace
}  // namespace fenwix_test
