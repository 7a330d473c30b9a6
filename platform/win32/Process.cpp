#include "platform/Process.h"

#include "platform/win32/CommandLine.h"

namespace platform {

std::string findProgram(const std::string& program) {
    char found[MAX_PATH];
    const DWORD length =
        SearchPathA(nullptr, program.c_str(), ".exe", sizeof found, found, nullptr);
    return length > 0 && length < sizeof found ? std::string(found, length) : std::string();
}

bool startDetached(const std::string& path, const std::vector<std::string>& arguments) {
    std::string line;
    if (!commandLine(arguments, &line)) {
        return false;
    }
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // No handle of the game is inherited, and no console is shared or made.
    if (!CreateProcessA(path.c_str(), line.data(), nullptr, nullptr, FALSE,
                        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr, &startup,
                        &started)) {
        return false;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

DWORD GetCurrentProcessId() {
    return ::GetCurrentProcessId();
}

}  // namespace platform
