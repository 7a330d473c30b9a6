/*
 * Finds, starts and hands addresses to a browser, mostly by passing each call on to the process,
 * file and screen functions. The path findChromiumBrowser gives can go straight to startBrowser.
 */
#include "platform/Browser.h"

#include "platform/Files.h"
#include "platform/Process.h"
#include "platform/Screen.h"

namespace platform {
namespace {

const char* const kBrowsers[] = {"chromium", "chromium-browser", "google-chrome",
                                 "google-chrome-stable"};

}  // namespace

WindowFrame windowFrame() {
    return WindowFrame{4, 4, 19};
}

bool browserScreenSize(int* width, int* height) {
    return screenSize(width, height);
}

// The result is null whatever the argument, so test it before use.
std::unique_ptr<BrowserAutomation> createBrowserAutomation(const std::string&) {
    return nullptr;
}

// The order of kBrowsers is the order of preference; an empty string means none was found.
std::string findChromiumBrowser() {
    for (const char* name : kBrowsers) {
        std::string browser = findProgram(name);
        if (!browser.empty()) {
            return browser;
        }
    }
    return std::string();
}

std::string browserProfileFolder() {
    return userCacheFolder() + "/orvak/browser";
}

std::string fileUrlPath(const std::string& path) {
    return nativePath(path);
}

bool startBrowser(const std::string& path, const std::vector<std::string>& arguments) {
    return startDetached(path, arguments);
}

void openWithShell(const std::string&, const std::string& address) {
    // Without xdg-open nothing happens, and the caller is not told.
    const std::string opener = findProgram("xdg-open");
    if (!opener.empty()) {
        startDetached(opener, {opener, address});
    }
}

}  // namespace platform
