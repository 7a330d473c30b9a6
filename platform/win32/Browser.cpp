#include "platform/Browser.h"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>

namespace platform {

WindowFrame windowFrame() {
    return WindowFrame{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                       GetSystemMetrics(SM_CYCAPTION)};
}

bool browserScreenSize(int* width, int* height) {
    HDC screen = GetDC(nullptr);
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    return screen != nullptr;
}

std::string browserProfileFolder() {
    char folder[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                         SHGFP_TYPE_CURRENT, folder) == S_OK) {
        return std::string(folder) + "\\Orvak\\browser";
    }
    // A profile of the library's own matters more than where it is.
    const DWORD n = GetTempPathA(MAX_PATH, folder);
    return std::string(folder, n > 0 && n < MAX_PATH ? n : 0) + "Orvak\\browser";
}

std::string fileUrlPath(const std::string& path) {
    std::string urlPath = path;
    std::replace(urlPath.begin(), urlPath.end(), '\\', '/');
    const bool drive =
        urlPath.size() >= 2 && urlPath[1] == ':' &&
        ((urlPath[0] >= 'A' && urlPath[0] <= 'Z') || (urlPath[0] >= 'a' && urlPath[0] <= 'z'));
    return drive ? "/" + urlPath : urlPath;
}

void openWithShell(const std::string& url, const std::string&) {
    ShellExecuteA(GetDesktopWindow(), "open", url.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace platform
