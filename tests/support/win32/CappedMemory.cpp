/*
 * Runs a step under a job object's cap on this process's committed memory, then ends the process
 * with 0 if the step returned true, else 1.
 */
#include "tests/support/CappedMemory.h"

#include <windows.h>

#include <psapi.h>

#include <cstdlib>

namespace fenwix_test {

void exitWithCappedMemory(const std::function<bool()>& step, std::size_t headroom) {
    PROCESS_MEMORY_COUNTERS inUse{};
    inUse.cb = sizeof inUse;
    GetProcessMemoryInfo(GetCurrentProcess(), &inUse, sizeof inUse);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION cap{};
    cap.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    // The limit counts what is already committed too, so headroom goes on top.
    cap.ProcessMemoryLimit = inUse.PagefileUsage + headroom;
    const HANDLE job = CreateJobObjectW(nullptr, nullptr);
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &cap, sizeof cap);
    AssignProcessToJobObject(job, GetCurrentProcess());
    std::_Exit(step() ? 0 : 1);
}

}  // namespace fenwix_test
