/*
 * Starts this same test program again as a child, with a test filter and extra environment
 * variables, and collects its exit status. The process handle doubles as the sign that a child is
 * still held: wait and kill both close and clear it, so later calls and the destructor find
 * nothing left to do.
 */
#include "tests/support/SelfProcess.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace fenwix_test {
namespace {

std::string nameOf(const std::string& entry) {
    // The search starts at 1 because Windows keeps entries such as =C:=C:\dir, whose name itself
    // begins with an equals sign; that one gives =C:.
    std::string name = entry.substr(0, entry.find('=', 1));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name;
}

// This process's environment block with extra in it, in the system's order (sorted by name,
// without regard to case), each name once.
std::string environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> entries = extra;
    char* const block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string name = nameOf(entry);
        // An inherited entry gives way to an extra one whose name differs at most in case: Path=x
        // is dropped when extra has PATH=y.
        if (std::none_of(extra.begin(), extra.end(),
                         [&](const std::string& added) { return nameOf(added) == name; })) {
            entries.emplace_back(entry);
        }
    }
    FreeEnvironmentStringsA(block);
    std::sort(entries.begin(), entries.end(),
              [](const std::string& a, const std::string& b) { return nameOf(a) < nameOf(b); });
    std::string joined;
    for (const std::string& entry : entries) {
        joined += entry;
        joined += '\0';
    }
    // Each entry ends in a null and one more ends the block: A=1 and B=2 become A=1\0B=2\0\0.
    return joined + '\0';
}

}  // namespace

SelfProcess::SelfProcess(const std::string& filter, const std::vector<std::string>& extra) {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    std::string line = "\"" + std::string(self, length) + "\" --gtest_filter=" + filter +
                       " --gtest_also_run_disabled_tests";
    std::string environment = environmentWith(extra);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, environment.data(),
                       nullptr, &startup, &started)) {
        CloseHandle(started.hThread);
        process_ = started.hProcess;
    }
}

SelfProcess::~SelfProcess() {
    kill();
}

int SelfProcess::wait(std::chrono::milliseconds limit) {
    if (process_ == nullptr) {
        return status_;
    }
    // A child that outlasts the limit is killed, and later calls return -1 as well.
    if (WaitForSingleObject(process_, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
        kill();
        return -1;
    }
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    status_ = static_cast<int>(code);
    return status_;
}

void SelfProcess::kill() {
    if (process_ != nullptr) {
        TerminateProcess(process_, 1);
        // The call above only begins the termination, so the child's end is awaited before the
        // handle goes.
        WaitForSingleObject(process_, INFINITE);
        CloseHandle(process_);
        process_ = nullptr;
        status_ = -1;
    }
}

}  // namespace fenwix_test
