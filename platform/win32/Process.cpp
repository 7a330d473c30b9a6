#include "platform/Process.h"

#include "platform/win32/CommandLine.h"
#include "platform/win32/Process.h"

namespace platform {

std::string findProgram(const std::string& program) {
    char found[MAX_PATH];
    const DWORD length =
        SearchPathA(nullptr, program.c_str(), ".exe", sizeof found, found, nullptr);
    return length > 0 && length < sizeof found ? std::string(found, length) : std::string();
}

bool startDetached(const std::string& path, const std::vector<std::string>& arguments,
                   DWORD creationFlags) {
    std::string line;
    if (!commandLine(arguments, &line)) {
        return false;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE, creationFlags, nullptr,
                        nullptr, &startup, &started)) {
        return false;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

bool startDetached(const std::string& path, const std::vector<std::string>& arguments) {
    // No console is shared or made.
    return startDetached(path, arguments, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP);
}

DWORD GetCurrentProcessId() {
    return ::GetCurrentProcessId();
}

}  // namespace platform
