// The X test support against a real Xvfb: a plain Xlib client shows one window in one colour at a
// known place, and the support must find it, measure it, see it on a screenshot and drive it with
// real input; servers must run side by side and leave nothing behind.
#include "tests/support/Desktop.h"
#include "tests/support/x11/XDesktop.h"

// Xlib defines None, Bool and Status as macros; the test framework must be read first.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>

namespace fenwix_test {
namespace {

constexpr auto kWait = std::chrono::seconds(5);
constexpr auto kShortWait = std::chrono::milliseconds(200);
const std::string kTitle = "Probe window";
constexpr int kX = 100, kY = 80, kWidth = 200, kHeight = 120;
constexpr std::uint32_t kColour = 0x3366CC;
// Xvfb's root window is black.
constexpr std::uint32_t kRootColour = 0x000000;

std::optional<std::string> displayVariable() {
    const char* value = std::getenv("DISPLAY");
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

class ProbeWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = XOpenDisplay(nullptr);
        ASSERT_NE(display_, nullptr);
        XSetWindowAttributes attributes{};
        attributes.background_pixel = kColour;
        attributes.event_mask = ButtonPressMask | KeyPressMask;
        window_ = XCreateWindow(display_, DefaultRootWindow(display_), kX, kY, kWidth, kHeight, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixel | CWEventMask, &attributes);
        XStoreName(display_, window_, kTitle.c_str());
        char name[] = "probe";
        char windowClassName[] = "Probe";
        XClassHint hint{name, windowClassName};
        XSetClassHint(display_, window_, &hint);
        XMapWindow(display_, window_);
        XSync(display_, False);
    }

    void TearDown() override {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }

    // The next event of that type the window got, waiting for it to arrive.
    std::optional<XEvent> nextEvent(int type) {
        XEvent event{};
        const bool arrived = eventually(
            [&] { return XCheckTypedWindowEvent(display_, window_, type, &event) != False; });
        return arrived ? std::optional<XEvent>(event) : std::nullopt;
    }

    XvfbServer server_;
    Display* display_ = nullptr;
    Window window_ = 0;
};

TEST_F(ProbeWindowTest, FindsAndDescribesTheWindow) {
    EXPECT_EQ(waitForWindow(kTitle, kWait), window_);
    EXPECT_EQ(waitForWindow("Probe", kShortWait), 0u) << "titles match exactly";

    const WindowGeometry geometry = windowGeometry(window_);
    EXPECT_EQ(geometry.x, kX);
    EXPECT_EQ(geometry.y, kY);
    EXPECT_EQ(geometry.width, kWidth);
    EXPECT_EQ(geometry.height, kHeight);
    EXPECT_TRUE(geometry.viewable);
    EXPECT_EQ(windowClass(window_), "Probe");

    const unsigned long icon[] = {2, 1, 0xFF00FF00, 0xFFFF0000};
    XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<const unsigned char*>(icon), 4);
    XSync(display_, False);
    EXPECT_EQ(windowCardinals(window_, "_NET_WM_ICON"),
              std::vector<unsigned long>(std::begin(icon), std::end(icon)));
    EXPECT_TRUE(windowCardinals(window_, "_FENWIX_NO_SUCH_ATOM").empty());
    EXPECT_TRUE(windowCardinals(window_, "WM_NAME").empty()) << "WM_NAME has format 8";
}

TEST_F(ProbeWindowTest, WindowsThatGoAwayAreReportedGone) {
    ASSERT_EQ(waitForWindow(kTitle, kWait), window_);
    XUnmapWindow(display_, window_);
    XSync(display_, False);
    EXPECT_TRUE(waitForWindowGone(kTitle, kWait));
    EXPECT_FALSE(windowGeometry(window_).viewable);

    XDestroyWindow(display_, window_);
    XSync(display_, False);
    // A vanished window must not raise an X error, which would end the test program.
    const WindowGeometry geometry = windowGeometry(window_);
    EXPECT_FALSE(geometry.viewable);
    EXPECT_EQ(geometry.width, 0);
    EXPECT_EQ(windowClass(window_), "");
    EXPECT_TRUE(windowCardinals(window_, "WM_CLASS").empty());
    requestClose(window_);
}

TEST_F(ProbeWindowTest, ScreenshotShowsTheWindow) {
    const Screenshot shot = Screenshot::take();
    ASSERT_EQ(shot.width(), 1024);
    ASSERT_EQ(shot.height(), 768);
    EXPECT_EQ(shot.pixel(kX, kY), kColour);
    EXPECT_EQ(shot.pixel(kX + kWidth - 1, kY + kHeight - 1), kColour);
    EXPECT_EQ(shot.pixel(kX - 1, kY), kRootColour);
    EXPECT_THROW(shot.pixel(1024, 0), std::out_of_range);

    EXPECT_EQ(shot.count(kColour, 0, 0, 1024, 768), kWidth * kHeight);
    // Rectangles reaching off the screen are clipped to it.
    EXPECT_EQ(shot.count(kColour, -50, -50, kX + 60, kY + 60), 10 * 10);
    EXPECT_EQ(shot.count(kColour, kX + kWidth - 10, kY, 5000, 5000), 10 * kHeight);

    const Screenshot::Box box = shot.boundsOfNot(kRootColour, 0, 0, 1024, 768);
    EXPECT_EQ(box.x, kX);
    EXPECT_EQ(box.y, kY);
    EXPECT_EQ(box.width, kWidth);
    EXPECT_EQ(box.height, kHeight);
    EXPECT_EQ(shot.boundsOfNot(kRootColour, 0, 0, kX, 768).width, 0);
    const Screenshot::Box corner = shot.boundsOfNot(kRootColour, kX + 150, kY + 100, 500, 500);
    EXPECT_EQ(corner.x, kX + 150);
    EXPECT_EQ(corner.y, kY + 100);
    EXPECT_EQ(corner.width, kWidth - 150);
    EXPECT_EQ(corner.height, kHeight - 100);

    const std::string path = ::testing::TempDir() + "desktop-screen.png";
    shot.save(path);
    const std::unique_ptr<cairo_surface_t, void (*)(cairo_surface_t*)> saved(
        cairo_image_surface_create_from_png(path.c_str()), cairo_surface_destroy);
    std::remove(path.c_str());
    ASSERT_EQ(cairo_surface_status(saved.get()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(saved.get()), 1024);
    const auto* row =
        reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(saved.get()) +
                                               kY * cairo_image_surface_get_stride(saved.get()));
    EXPECT_EQ(row[kX] & 0xFFFFFFu, kColour);
}

TEST_F(ProbeWindowTest, ClickArrivesWhereItWasAimed) {
    clickAt(kX + 50, kY + 20);
    const std::optional<XEvent> press = nextEvent(ButtonPress);
    ASSERT_TRUE(press);
    EXPECT_EQ(press->xbutton.button, 1u);
    EXPECT_EQ(press->xbutton.x, 50);
    EXPECT_EQ(press->xbutton.y, 20);
}

TEST_F(ProbeWindowTest, KeysArriveAtTheFocusedWindow) {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    struct Case {
        const char* keysym;
        KeySym expected;
        unsigned int modifiers;
    };
    const Case cases[] = {{"Return", XK_Return, 0},
                          {"Escape", XK_Escape, 0},
                          {"shift+Tab", XK_Tab, ShiftMask},
                          {"space", XK_space, 0},
                          {"a", XK_a, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        pressKey(c.keysym);
        std::optional<XEvent> press = nextEvent(KeyPress);
        // The modifier's own press comes first.
        while (press && IsModifierKey(XLookupKeysym(&press->xkey, 0))) {
            press = nextEvent(KeyPress);
        }
        ASSERT_TRUE(press);
        EXPECT_EQ(XLookupKeysym(&press->xkey, 0), c.expected);
        EXPECT_EQ(press->xkey.state & (ShiftMask | ControlMask | Mod1Mask), c.modifiers);
    }
}

TEST_F(ProbeWindowTest, TypedTextArrivesWhole) {
    XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
    // A leading dash must reach the window as text, not xdotool as an option.
    typeText("-Hi");
    std::string typed;
    eventually([&] {
        XEvent event;
        while (XCheckTypedWindowEvent(display_, window_, KeyPress, &event)) {
            char text[8];
            const int length = XLookupString(&event.xkey, text, sizeof text, nullptr, nullptr);
            typed.append(text, static_cast<std::size_t>(length));
        }
        return typed.size() >= 3;
    });
    EXPECT_EQ(typed, "-Hi");
}

TEST_F(ProbeWindowTest, CloseRequestArrivesAsDeleteWindowMessage) {
    requestClose(window_);
    const std::optional<XEvent> message = nextEvent(ClientMessage);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->xclient.message_type, XInternAtom(display_, "WM_PROTOCOLS", False));
    EXPECT_EQ(message->xclient.format, 32);
    EXPECT_EQ(static_cast<Atom>(message->xclient.data.l[0]),
              XInternAtom(display_, "WM_DELETE_WINDOW", False));
}

TEST(XvfbServerTest, ServersRunSideBySideAndLeaveNothingBehind) {
    const std::optional<std::string> before = displayVariable();
    {
        XvfbServer first;
        {
            XvfbServer second(640, 480);
            EXPECT_NE(first.display(), second.display());
            EXPECT_EQ(displayVariable(), second.display());
            for (const XvfbServer* server : {&first, &second}) {
                Display* display = XOpenDisplay(server->display().c_str());
                ASSERT_NE(display, nullptr) << server->display();
                const int width = DisplayWidth(display, DefaultScreen(display));
                XCloseDisplay(display);
                EXPECT_EQ(width, server == &first ? 1024 : 640);
            }
        }
        EXPECT_EQ(displayVariable(), first.display());
    }
    EXPECT_EQ(displayVariable(), before);
    // Both servers were this process's only children: none may be left, running or unreaped.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace fenwix_test
