// Starting a server program (Xvfb, nginx) as a child of the test that cannot outlive it.
#ifndef FENWIX_TESTS_SUPPORT_POSIX_CHILD_PROCESS_H
#define FENWIX_TESTS_SUPPORT_POSIX_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

namespace fenwix_test {

// Runs program (an absolute path) with argv (argv[0] first, null at the end) in a child process
// that is killed when the thread that started it ends, with every signal unblocked, standard
// input from /dev/null, standard output and error into outputFd, passFd (when not -1) as
// descriptor 3, and none of the test's other descriptors. Throws std::system_error when fork
// fails; a child that cannot be set up or exec'd ends with status 127.
pid_t startChild(const char* program, const char* const argv[], int outputFd, int passFd = -1);
// This process's environment with extra (NAME=value entries) in front, in the form execve and
// posix_spawn take; entries() stays valid as long as the object.
class ChildEnvironment {
public:
    explicit ChildEnvironment(std::vector<std::string> extra);
    char* const* entries() { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

// Asks the child to end (SIGTERM), kills it when it has not ended within 5 s, and reaps it.
void stopChild(pid_t pid);

}  // namespace fenwix_test

#endif
