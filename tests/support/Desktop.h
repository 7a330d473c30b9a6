// The screen the tests' windows appear on and the means to drive and inspect those windows, for
// tests of the window toolkit and of everything that shows a window. The same calls work on both
// systems: on Linux against a private Xvfb (tests/support/x11/), on Windows against the system's
// own windows on the display of the test run (tests/support/win32/).
//
//     Desktop desktop;                         // the test's windows go to it from now on
//     ... the code under test opens its window ...
//     const unsigned long window = waitForWindow("Title", std::chrono::seconds(5));
//     ASSERT_NE(window, 0u);
//     const WindowGeometry place = windowGeometry(window);
//     clickAt(place.x + 10, place.y + 10);
//     pressKey("Return");
//     EXPECT_TRUE(waitForWindowGone("Title", std::chrono::seconds(5)));
//
// A window is named by an unsigned long: its X window id on Linux, its handle on Windows.
// Everything here is meant for the thread that runs the tests; the desktop must be created on it
// before the code under test starts threads that read the environment.
#ifndef FENWIX_TESTS_SUPPORT_DESKTOP_H
#define FENWIX_TESTS_SUPPORT_DESKTOP_H

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fenwix_test {

// The screen of the test's windows while this lives. On Linux a private Xvfb of width x height
// (tests/support/x11/XDesktop.h) that DISPLAY names meanwhile, so that several desktops at once
// must end in the reverse order of their creation; the constructor throws std::runtime_error when
// the server does not come up. On Windows the test run provides the display
// (tools/windows/run-tests.sh), and a Desktop stands for it.
class Desktop {
public:
    explicit Desktop(int width = 1024, int height = 768);
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop();

private:
    struct Screen;
    std::unique_ptr<Screen> screen_;
};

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
