// Finding and starting a Chromium-family browser.
#include "platform/Browser.h"
#include "platform/win32/Process.h"

#include <windows.h>

#include <shlobj.h>

namespace platform {
namespace {

struct Chromium {
    const char* program;
    // Below a program folder.
    const char* installed;
};

// Edge first: every current Windows has it.
const Chromium kBrowsers[] = {{"msedge.exe", "Microsoft\\Edge\\Application\\msedge.exe"},
                              {"chrome.exe", "Google\\Chrome\\Application\\chrome.exe"}};

bool isFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The default value of the program's "App Paths" key, expanded and unquoted; empty without one.
std::string appPath(HKEY root, REGSAM view, const char* program) {
    const std::string name =
        std::string("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program;
    HKEY key;
    if (::RegOpenKeyExA(root, name.c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS) {
        return std::string();
    }
    char value[MAX_PATH * 2];
    DWORD size = sizeof value;
    // REG_EXPAND_SZ comes back expanded, as a REG_SZ.
    const LONG read = RegGetValueA(key, nullptr, nullptr, RRF_RT_REG_SZ, nullptr, value, &size);
    ::RegCloseKey(key);
    if (read != ERROR_SUCCESS) {
        return std::string();
    }
    std::string path = value;
    if (path.size() >= 2 && path.front() == '"' && path.back() == '"') {
        path = path.substr(1, path.size() - 2);
    }
    return path;
}

std::string knownFolder(int folder) {
    char path[MAX_PATH];
    return SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path) == S_OK
               ? std::string(path)
               : std::string();
}

// Where browsers install themselves: the 64-bit program folder (which a 32-bit process knows
// only from the environment), the 32-bit one, and the user's own for per-user installs.
std::vector<std::string> programFolders() {
    std::vector<std::string> folders;
    char native[MAX_PATH];
    const DWORD n = GetEnvironmentVariableA("ProgramW6432", native, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
        folders.emplace_back(native, n);
    }
    for (const int folder : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_LOCAL_APPDATA}) {
        std::string path = knownFolder(folder);
        if (!path.empty()) {
            folders.push_back(std::move(path));
        }
    }
    return folders;
}

}  // namespace

std::string findChromiumBrowser() {
    const std::vector<std::string> folders = programFolders();
    for (const Chromium& browser : kBrowsers) {
        const std::pair<HKEY, REGSAM> keys[] = {
            {HKEY_CURRENT_USER, 0},
            {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY},
            {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY},
        };
        for (const auto& [root, view] : keys) {
            std::string path = appPath(root, view, browser.program);
            if (!path.empty() && isFile(path)) {
                return path;
            }
        }
        for (const std::string& folder : folders) {
            std::string path = folder + "\\" + browser.installed;
            if (isFile(path)) {
                return path;
            }
        }
    }
    return std::string();
}

bool startBrowser(const std::string& path, const std::vector<std::string>& arguments) {
    // Without startDetached's own flags: the browser stays in the game's process group and shares
    // its console, where it has one.
    return startDetached(path, arguments, 0);
}

}  // namespace platform
