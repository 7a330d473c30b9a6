// Running a step of a test in a process whose address space is capped a little above what it
// already uses, so that a step that takes memory on a peer's word fails instead of getting it.
// Use it as the statement of EXPECT_EXIT(..., testing::ExitedWithCode(0), "").
#ifndef FENWIX_TESTS_SUPPORT_CAPPED_MEMORY_H
#define FENWIX_TESTS_SUPPORT_CAPPED_MEMORY_H

#ifdef _WIN32
#include <psapi.h>
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

namespace fenwix_test {

// The sanitizer's allocator reserves far more address space than any cap leaves and ends the
// process itself when memory runs out, so a capped step means nothing there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCapMeaningless = true;
#else
constexpr bool kCapMeaningless = false;
#endif

constexpr std::size_t kCapHeadroomBytes = std::size_t{16} << 20;

#ifdef _WIN32
// Caps the memory the process may commit at what it has committed plus headroom, through a job
// object, runs step and ends the process with 0 when it returned true, 1 otherwise. Wine keeps
// a job's memory limit without enforcing it: there the step runs uncapped, and only its result
// is checked.
template <typename Step>
[[noreturn]] void exitWithCappedMemory(Step step, std::size_t headroom = kCapHeadroomBytes) {
    PROCESS_MEMORY_COUNTERS inUse{};
    inUse.cb = sizeof inUse;
    GetProcessMemoryInfo(GetCurrentProcess(), &inUse, sizeof inUse);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION cap{};
    cap.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    cap.ProcessMemoryLimit = inUse.PagefileUsage + headroom;
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &cap, sizeof cap);
    AssignProcessToJobObject(job, GetCurrentProcess());
    std::_Exit(step() ? 0 : 1);
}
#else
// Caps the address space at what is in use plus headroom, runs step and ends the process with 0
// when it returned true, 1 otherwise.
template <typename Step>
[[noreturn]] void exitWithCappedMemory(Step step, std::size_t headroom = kCapHeadroomBytes) {
    std::ifstream status("/proc/self/status");
    std::string field;
    rlim_t inUseKilobytes = 0;
    while (status >> field) {
        if (field == "VmSize:") {
            status >> inUseKilobytes;
        }
    }
    const rlim_t limit = inUseKilobytes * 1024 + headroom;
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    _exit(step() ? 0 : 1);
}
#endif

}  // namespace fenwix_test

#endif
