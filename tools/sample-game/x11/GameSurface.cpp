/*
 * Shows the game in a fixed-size X11 window and reads its input through Xlib. The draw methods
 * paint with cairo straight onto the window and then flush, so the picture does not wait for the
 * next pump. pump waits for the connection, empties the event queue and returns the clicks, while
 * keys go into the caller's request and the close message sets a flag that stays set. The surface
 * depends on the window and the display, which fixes the order of building and tearing down.
 */
#include "GameSurface.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <cairo.h>
#include <poll.h>

#include <cmath>
#include <stdexcept>

struct GameSurface::Native {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = 0;
    cairo_surface_t* surface = nullptr;
    bool closed = false;
};

namespace {

void setColour(cairo_t* cr, const Colour& colour) {
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

}  // namespace

GameSurface::GameSurface(const std::string& title) : native_(std::make_unique<Native>()) {
    XInitThreads();
    Native& n = *native_;
    n.display = XOpenDisplay(nullptr);
    if (n.display == nullptr) {
        throw std::runtime_error("no X display to play on");
    }
    const int screen = DefaultScreen(n.display);
    n.window = XCreateSimpleWindow(n.display, RootWindow(n.display, screen), 0, 0, kWidth, kHeight,
                                   0, BlackPixel(n.display, screen), BlackPixel(n.display, screen));
    XStoreName(n.display, n.window, title.c_str());
    char className[] = "TargetPractice";
    XClassHint classHint{className, className};
    XSetClassHint(n.display, n.window, &classHint);
    XSelectInput(n.display, n.window, ExposureMask | ButtonPressMask | KeyPressMask);
    n.deleteWindow = XInternAtom(n.display, "WM_DELETE_WINDOW", False);
    // Without this the window manager would usually cut the connection when the player closes the
    // window; with it, a ClientMessage arrives that pump can read.
    XSetWMProtocols(n.display, n.window, &n.deleteWindow, 1);
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    // Equal minimum and maximum sizes ask the window manager for a window that cannot be resized.
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = kHeight;
    XSetWMNormalHints(n.display, n.window, &hints);
    XMapRaised(n.display, n.window);
    XMoveWindow(n.display, n.window, (DisplayWidth(n.display, screen) - kWidth) / 2,
                (DisplayHeight(n.display, screen) - kHeight) / 2);
    XSetInputFocus(n.display, n.window, RevertToParent, CurrentTime);
    n.surface = cairo_xlib_surface_create(n.display, n.window, DefaultVisual(n.display, screen),
                                          kWidth, kHeight);
}

GameSurface::~GameSurface() {
    cairo_surface_destroy(native_->surface);
    XDestroyWindow(native_->display, native_->window);
    XCloseDisplay(native_->display);
}

bool GameSurface::closed() const {
    return native_->closed;
}

std::vector<Click> GameSurface::pump(std::chrono::milliseconds timeout, GameRequest* request) {
    Native& n = *native_;
    std::vector<Click> clicks;
    // Xlib may already have read events into its own queue, where poll on the socket cannot see
    // them, so the queue is checked first. XPending also sends buffered requests out before the
    // wait.
    if (XPending(n.display) == 0) {
        pollfd fd{ConnectionNumber(n.display), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(timeout.count()));
    }
    while (XPending(n.display) > 0) {
        XEvent event;
        XNextEvent(n.display, &event);
        if (event.type == ButtonPress) {
            clicks.push_back({event.xbutton.x, event.xbutton.y});
        } else if (event.type == KeyPress && request != nullptr) {
            // Index 0 is the key without modifiers, so E matches XK_e with Shift held too.
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_space) {
                *request = GameRequest::startRound;
            } else if (key == XK_e) {
                *request = GameRequest::report;
            } else if (key == XK_Escape) {
                *request = GameRequest::quit;
            }
        } else if (event.type == ClientMessage &&
                   static_cast<Atom>(event.xclient.data.l[0]) == n.deleteWindow) {
            n.closed = true;
        }
    }
    return clicks;
}

void GameSurface::drawRound(int x, int y, int radius, const std::string& status) {
    cairo_t* cr = cairo_create(native_->surface);
    setColour(cr, kFieldColour);
    cairo_paint(cr);
    for (int ring = 0; ring < 4; ++ring) {
        // Dividing by 4.0 keeps fractions: a radius of 30 gives 30, 22.5, 15 and 7.5, drawn from
        // the outside in so that the smaller discs stay visible.
        cairo_arc(cr, x, y, radius * (4 - ring) / 4.0, 0, 2 * M_PI);
        setColour(cr, ring % 2 == 0 ? kRingColour : kWhite);
        cairo_fill(cr);
    }
    setColour(cr, kWhite);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 16, 28);
    cairo_show_text(cr, status.c_str());
    cairo_destroy(cr);
    // Cairo's pending drawing has to reach Xlib's buffer before XFlush sends that buffer to the
    // server.
    cairo_surface_flush(native_->surface);
    XFlush(native_->display);
}

void GameSurface::drawLines(const std::vector<std::string>& lines) {
    cairo_t* cr = cairo_create(native_->surface);
    setColour(cr, kFieldColour);
    cairo_paint(cr);
    setColour(cr, kWhite);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18);
    double y = 40;
    for (const std::string& line : lines) {
        // Text starts at the current point, the left end of its baseline: y is 40, 68, 96 and so
        // on.
        cairo_move_to(cr, 40, y);
        cairo_show_text(cr, line.c_str());
        y += 28;
    }
    cairo_destroy(cr);
    cairo_surface_flush(native_->surface);
    XFlush(native_->display);
}
