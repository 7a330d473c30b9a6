/*
 * Starts the running test program again as a separate process limited to a chosen test filter,
 * then waits for it with a time limit or kills it. A pid_ of -1 means no child is left to reap, so
 * kill and wait can be repeated; status_ keeps the last result.
 */
#include "tests/support/SelfProcess.h"

#include "tests/support/posix/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

namespace fenwix_test {

SelfProcess::SelfProcess(const std::string& filter, const std::vector<std::string>& extra) {
    // A fresh process, not a copy of this one: a copy would inherit the locks that this
    // process's other threads (a scripted server's) hold at that moment.
    ChildEnvironment environment(extra);
    const std::string filterOption = "--gtest_filter=" + filter;
    // Lets the filter name tests with the DISABLED_ prefix, which ordinary runs skip.
    const char* argv[] = {"/proc/self/exe", filterOption.c_str(), "--gtest_also_run_disabled_tests",
                          nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv),
                    environment.entries()) == 0) {
        pid_ = pid;
    }
}

SelfProcess::~SelfProcess() {
    kill();
}

// Polls every 5 ms and gives the exit code, 128 plus the signal number (SIGSEGV, 11, gives 139),
// or -1 when the limit passes and the child is killed.
int SelfProcess::wait(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ != -1) {
        int status = 0;
        const pid_t ended = ::waitpid(pid_, &status, WNOHANG);
        if (ended == pid_ || ended == -1) {
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            kill();
            return -1;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    return status_;
}

void SelfProcess::kill() {
    if (pid_ != -1) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        status_ = -1;
    }
}

}  // namespace fenwix_test
