#include "tests/support/posix/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>
#include <thread>
#include <utility>

namespace fenwix_test {

namespace {

constexpr int kPassedFd = 3;
constexpr auto kStopLimit = std::chrono::seconds(5);
constexpr auto kPoll = std::chrono::milliseconds(10);

}  // namespace

pid_t startChild(const char* program, const char* const argv[], int outputFd, int passFd) {
    // Everything the child needs is made before fork: between fork and exec only calls that are
    // safe in a copy of a process with threads are made.
    const pid_t parent = ::getpid();
    const pid_t child = ::fork();
    if (child < 0) {
        throw std::system_error(errno, std::generic_category(), std::string("fork for ") + program);
    }
    if (child != 0) {
        return child;
    }
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) {
        ::_exit(127);
    }
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const int in = ::open("/dev/null", O_RDONLY);
    if (in < 0 || ::dup2(in, 0) < 0 || ::dup2(outputFd, 1) < 0 || ::dup2(outputFd, 2) < 0) {
        ::_exit(127);
    }
    int keep = 2;
    if (passFd >= 0) {
        // dup2 onto itself would keep close-on-exec set.
        const bool placed = passFd == kPassedFd ? ::fcntl(passFd, F_SETFD, 0) == 0
                                                : ::dup2(passFd, kPassedFd) == kPassedFd;
        if (!placed) {
            ::_exit(127);
        }
        keep = kPassedFd;
    }
    // The test's own sockets and files stay with the test.
    if (::close_range(keep + 1, ~0U, 0) != 0) {
        for (int fd = keep + 1; fd < 1024; ++fd) {
            ::close(fd);
        }
    }
    ::execv(program, const_cast<char* const*>(argv));
    ::_exit(127);
}

void stopChild(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kStopLimit;
    while (::waitpid(pid, nullptr, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return;
        }
        std::this_thread::sleep_for(kPoll);
    }
}

ChildEnvironment::ChildEnvironment(std::vector<std::string> extra) : strings_(std::move(extra)) {
    for (char** variable = environ; *variable != nullptr; ++variable) {
        strings_.emplace_back(*variable);
    }
    for (std::string& variable : strings_) {
        pointers_.push_back(variable.data());
    }
    pointers_.push_back(nullptr);
}

}  // namespace fenwix_test
