// The system's side of showing a page in a browser window of its own: the window metrics the
// page size is turned into an outer size with, the browser automation object, a
// Chromium-family browser started in app mode where that object is missing, and the shell.
//
// Everything here runs on the caller's thread and returns without waiting for a page to load or
// a started program to end; nothing keeps any state between calls. Functions that return a
// string return an empty one where they have nothing; none throws but std::bad_alloc.
//
// What each backend has:
//   Windows  the Internet Explorer automation object through COM; Edge or Chrome found through
//            the "App Paths" keys or the usual program folders; ShellExecuteA.
//   Linux    no automation object; a Chromium-family browser found on PATH; xdg-open.
#ifndef FENWIX_PLATFORM_BROWSER_H
#define FENWIX_PLATFORM_BROWSER_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The parts of a top-level window around its client area, in pixels: the sizing frame's width
// (on the left and on the right) and height (at the top and at the bottom), and the caption's
// height (GetSystemMetrics with SM_CXFRAME, SM_CYFRAME and SM_CYCAPTION). Linux has the classic
// 4, 4 and 19.
struct WindowFrame {
    int frameWidth;
    int frameHeight;
    int caption;
};
WindowFrame windowFrame();

// The primary screen's size in pixels (the screen device's HORZRES and VERTRES); false when no
// screen can be reached, as on Linux without a display.
bool browserScreenSize(int* width, int* height);

// A window handle as the automation object reports it.
using BrowserWindowHandle = std::intptr_t;

// One fresh top-level browser window behind the system's automation object, created invisible.
// The calls carry the object's own property names and forward each value unchanged; what the
// object answers is not reported, since a property it refuses must not stop the others.
// Destroying this lets go of the object and of the address, never of the window.
class BrowserAutomation {
public:
    virtual ~BrowserAutomation() = default;

    virtual void putLeft(long left) = 0;
    virtual void putTop(long top) = 0;
    virtual void putWidth(long width) = 0;
    virtual void putHeight(long height) = 0;
    virtual void putStatusBar(bool shown) = 0;
    virtual void putToolBar(int shown) = 0;
    virtual void putMenuBar(bool shown) = 0;
    virtual void putRegisterAsBrowser(bool registered) = 0;
    virtual void putAddressBar(bool shown) = 0;
    virtual void putResizable(bool resizable) = 0;
    // To the address given at creation, with no flags, target frame, post data or headers.
    virtual void navigate() = 0;
    // The browser's top-level window; false when the object gives none.
    virtual bool getHwnd(BrowserWindowHandle* window) = 0;
    // Brings window to the front and gives it the focus: shown minimized, brought to the top,
    // made the foreground window, restored (ShowWindow, BringWindowToTop, SetForegroundWindow,
    // ShowWindow, in that order), which a window of another process needs to take the focus.
    virtual void raise(BrowserWindowHandle window) = 0;
    virtual void putVisible(bool visible) = 0;
};

// Prepares the calling thread for the object (CoInitialize, whose result is ignored and which
// is never undone) and creates a browser window that will show url, the caller's address or
// local path unchanged (converted with the process's ANSI code page). Null when the system has
// no such object or it cannot be created; throws std::bad_alloc when the address cannot be
// converted, the object then being let go.
std::unique_ptr<BrowserAutomation> createBrowserAutomation(const std::string& url);

// The full path of a Chromium-family browser installed on this machine, or empty.
std::string findChromiumBrowser();

// The folder the library's browser profile lives in; the browser makes it when it is missing.
std::string browserProfileFolder();

// A local path of this system (backslashes allowed) as the path of a file URL, not yet escaped:
// forward slashes, and for an absolute path a leading one ("/srv/ads/9/index.html",
// "/C:/Orvak/ads/9/index.html").
std::string fileUrlPath(const std::string& path);

// Starts the browser at path with arguments (arguments[0] is path), without a shell and
// detached: nothing waits for it. Every argument reaches the browser as exactly one argument,
// whatever characters it holds. False when it could not be started.
bool startBrowser(const std::string& path, const std::vector<std::string>& arguments);

// Hands a page to the desktop's default handler; nothing is waited for or reported. url is the
// caller's address or local path, which the Windows shell takes unchanged; address is the same
// page as a URL, for a shell that takes only URLs.
void openWithShell(const std::string& url, const std::string& address);

}  // namespace platform

#endif
