// Counting the system calls of an operation: the program that runs it marks where the counted
// rounds begin and end with a system call no other code makes, and runs under strace -f; the
// lines of the trace between the two marks are the rounds' calls, of every thread.
#ifndef FENWIX_BENCH_SYSCALL_TRACE_H
#define FENWIX_BENCH_SYSCALL_TRACE_H

#include <string>
#include <utility>
#include <vector>

namespace bench {

// In the traced program: around the counted rounds.
void markCountedBegin();
void markCountedEnd();

struct SyscallCount {
    // Empty when the traced program ran to its end, succeeded and left both marks.
    std::string error;
    int calls = 0;
    // Calls by name, the most frequent first.
    std::vector<std::pair<std::string, int>> byName;
};

// The strace program, or empty when none is installed.
std::string straceProgram();

// Runs command under strace -f (traceFile holds the trace) and counts the calls between the
// marks.
SyscallCount countSyscalls(const std::string& strace, const std::vector<std::string>& command,
                           const std::string& traceFile);

}  // namespace bench

#endif
