// A private X server per test and the means to drive and inspect the windows on it, for tests of
// the window toolkit and of everything that shows a window.
//
//     XvfbServer server;                       // DISPLAY now names it
//     ... the code under test opens its window ...
//     const unsigned long window = waitForWindow("Title", std::chrono::seconds(5));
//     ASSERT_NE(window, 0u);
//     const WindowGeometry place = windowGeometry(window);
//     clickAt(place.x + 10, place.y + 10);
//     pressKey("Return");
//     EXPECT_TRUE(waitForWindowGone("Title", std::chrono::seconds(5)));
//
// Input goes through xdotool and screenshots through ImageMagick's import, both real programs run
// without a shell against the server that DISPLAY names. Window queries open their own Xlib
// connection for each call and close it before returning; they grab the server while they look,
// so that a window another client destroys meanwhile cannot raise an X error, and they install no
// error handler of their own. No window manager runs on the server: top-level windows are the
// root window's children and keep the place their client gave them.
//
// Everything here is meant for the thread that runs the tests; the server must be created on it
// (see XvfbServer) before the code under test starts threads that read the environment.
#ifndef FENWIX_TESTS_SUPPORT_X_SERVER_H
#define FENWIX_TESTS_SUPPORT_X_SERVER_H

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {

// Xvfb on the first free display number (chosen by Xvfb itself, so test programs running side by
// side never race for one), with one screen of width x height at 24 bits, 96 dots per inch, no TCP
// listener, and no reset when the last client leaves. The constructor returns once the server
// accepts connections and DISPLAY names it; it throws std::runtime_error, with Xvfb's own output,
// when the server does not come up. The destructor stops and reaps Xvfb and puts back the
// DISPLAY that was there before (or none); several servers at once must therefore end in the
// reverse order of their creation. Xvfb is killed too when the thread that created the server
// ends, so a test program that crashes leaves no server behind.
class XvfbServer {
public:
    explicit XvfbServer(int width = 1024, int height = 768);
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // ":<number>"
    const std::string& display() const { return display_; }

private:
    void spawn(int width, int height, int displayFd, int logFd);
    std::string awaitDisplayNumber(int readFd, int logFd);
    void stop();

    pid_t pid_ = -1;
    std::string display_;
    std::optional<std::string> previousDisplay_;
};

// Runs xdotool with these arguments on the display DISPLAY names and returns what it wrote to
// its standard output (its error output goes to the test's). With status, *status gets its exit
// status (128 + the signal when a signal ended it); without, an exit status other than 0 throws
// std::runtime_error. Failing to start it always throws.
std::string xdotool(const std::vector<std::string>& args, int* status = nullptr);
// Moves the pointer to that point of the screen and clicks button 1 there.
void clickAt(int x, int y);
// Presses and releases a key given by its X keysym name, with modifiers joined by "+"
// ("Return", "Escape", "Tab", "shift+Tab", "space", "a"). It goes to the window with the focus.
void pressKey(const std::string& keysym);
// Types text, character by character, into the window with the focus.
void typeText(const std::string& text);

// The viewable top-level window whose WM_NAME is exactly title, waiting up to timeout for one to
// appear; 0 when none did.
unsigned long waitForWindow(const std::string& title, std::chrono::milliseconds timeout);
// Waits up to timeout until no viewable top-level window has that WM_NAME; true if so.
bool waitForWindowGone(const std::string& title, std::chrono::milliseconds timeout);

// Where a window's inside lies on the screen (root coordinates, border excluded), its size, and
// whether it is viewable. A window that does not exist gives all zeros and not viewable.
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool viewable = false;
};
WindowGeometry windowGeometry(unsigned long window);
// The viewable children of a window (a frame's controls), bottom to top: each one's WM_NAME (the
// control's text) and its place within the parent.
struct ChildWindow {
    std::string name;
    int x = 0, y = 0, width = 0, height = 0;
};
std::vector<ChildWindow> viewableChildren(unsigned long window);
// The window's property of format 32 (such as _NET_WM_ICON) item by item; empty when the window
// or the property is missing or the property has another format.
std::vector<unsigned long> windowCardinals(unsigned long window, const std::string& property);
// The class part of the window's WM_CLASS; "" when missing.
std::string windowClass(unsigned long window);
// Sends the window the request a window manager's close box sends: a WM_PROTOCOLS client message
// carrying WM_DELETE_WINDOW. Nothing happens when the window no longer exists.
void requestClose(unsigned long window);

// The whole screen at one moment, without the pointer: on Linux taken with ImageMagick's import
// and read back with cairo, on Windows copied from the screen with GDI and saved with the system's
// imaging component. take() throws std::runtime_error when the screen cannot be read.
class Screenshot {
public:
    struct Box {
        int x = 0, y = 0, width = 0, height = 0;
    };

    static Screenshot take();

    int width() const { return width_; }
    int height() const { return height_; }
    // The colour at x, y as 0xRRGGBB; a point off the screen throws std::out_of_range.
    std::uint32_t pixel(int x, int y) const;
    // How many pixels of exactly colour rgb lie inside the rectangle, clipped to the screen.
    int count(std::uint32_t rgb, int x, int y, int width, int height) const;
    // The smallest box around the pixels inside the rectangle (clipped to the screen) whose colour
    // is not background; width and height 0 when there are none.
    Box boundsOfNot(std::uint32_t background, int x, int y, int width, int height) const;
    // Writes the screen as a PNG file; throws std::runtime_error when it cannot. On Windows under
    // Wine a Linux path (/work/...) is taken in Wine's drive form (Z:\work\...).
    void save(const std::string& path) const;

private:
    Screenshot(int width, int height, std::vector<std::uint32_t> pixels);
    Box clip(int x, int y, int width, int height) const;

    int width_ = 0;
    int height_ = 0;
    // 0xRRGGBB row after row, width_ to a row.
    std::vector<std::uint32_t> pixels_;
};

// When FENWIX_SCREENSHOTS names a folder, saves the screenshot there as <name>.png on Linux and as
// <name>-windows.png on Windows, so that one folder can hold the pictures of both systems.
void keepScreenshot(const Screenshot& shot, const std::string& name);

// Asks condition every 20 ms until it holds or timeout has passed, and returns its last answer.
// For waiting on what another thread or process does, in place of a fixed sleep.
bool eventually(const std::function<bool()>& condition,
                std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace fenwix_test

#endif
