// This test program started again as another process, to run only the tests a filter names
// (disabled ones too), with variables added to this process's environment. Tests use it where
// two processes must meet: a lock, a transaction, a window class made once per process.
#ifndef FENWIX_TESTS_SUPPORT_SELF_PROCESS_H
#define FENWIX_TESTS_SUPPORT_SELF_PROCESS_H

#include <chrono>
#include <string>
#include <vector>

namespace fenwix_test {

class SelfProcess {
public:
    // Starts it; extra holds NAME=value entries. A process that cannot be started counts as one
    // that ended with 127.
    SelfProcess(const std::string& filter, const std::vector<std::string>& extra);
    // Kills it when it is still running.
    ~SelfProcess();
    SelfProcess(const SelfProcess&) = delete;
    SelfProcess& operator=(const SelfProcess&) = delete;

    // Waits at most limit for its end and gives its exit code (on Linux, 128 plus the signal's
    // number when a signal ended it); -1 when it did not end in time, and it is then killed, or
    // when kill() ended it.
    int wait(std::chrono::milliseconds limit = std::chrono::minutes(2));
    void kill();

private:
#ifdef _WIN32
    void* process_ = nullptr;
#else
    int pid_ = -1;
#endif
    int status_ = 127;
};

}  // namespace fenwix_test

#endif
