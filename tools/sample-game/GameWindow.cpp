#include "GameWindow.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>

#include <cmath>
#include <stdexcept>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kTargetRadius = 28;
// The play field leaves a strip at the top for the score.
constexpr int kFieldTop = 40;

void setColour(cairo_t* cr, double r, double g, double b) {
    cairo_set_source_rgb(cr, r, g, b);
}

}  // namespace

GameWindow::GameWindow(const std::string& title) : random_(std::random_device{}()) {
    XInitThreads();
    display_ = XOpenDisplay(nullptr);
    if (display_ == nullptr) {
        throw std::runtime_error("no X display to play on");
    }
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, kWidth, kHeight, 0,
                                  BlackPixel(display_, screen), BlackPixel(display_, screen));
    XStoreName(display_, window_, title.c_str());
    char className[] = "TargetPractice";
    XClassHint classHint{className, className};
    XSetClassHint(display_, window_, &classHint);
    XSelectInput(display_, window_, ExposureMask | ButtonPressMask | KeyPressMask);
    deleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display_, window_, &deleteWindow_, 1);
    XSizeHints hints{};
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = kWidth;
    hints.min_height = hints.max_height = kHeight;
    XSetWMNormalHints(display_, window_, &hints);
    XMapRaised(display_, window_);
    XMoveWindow(display_, window_, (DisplayWidth(display_, screen) - kWidth) / 2,
                (DisplayHeight(display_, screen) - kHeight) / 2);
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    surface_ = cairo_xlib_surface_create(display_, window_, DefaultVisual(display_, screen), kWidth,
                                         kHeight);
}

GameWindow::~GameWindow() {
    cairo_surface_destroy(surface_);
    XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

void GameWindow::newTarget() {
    std::uniform_int_distribution<int> x(kTargetRadius, kWidth - kTargetRadius);
    std::uniform_int_distribution<int> y(kFieldTop + kTargetRadius, kHeight - kTargetRadius);
    targetX_ = x(random_);
    targetY_ = y(random_);
}

std::vector<XButtonEvent> GameWindow::pump(std::chrono::milliseconds timeout, Request* request) {
    std::vector<XButtonEvent> clicks;
    if (XPending(display_) == 0) {
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(timeout.count()));
    }
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ButtonPress) {
            clicks.push_back(event.xbutton);
        } else if (event.type == KeyPress && request != nullptr) {
            const KeySym key = XLookupKeysym(&event.xkey, 0);
            if (key == XK_space) {
                *request = Request::startRound;
            } else if (key == XK_e) {
                *request = Request::report;
            } else if (key == XK_Escape) {
                *request = Request::quit;
            }
        } else if (event.type == ClientMessage &&
                   static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
            closed_ = true;
        }
    }
    return clicks;
}

int GameWindow::playRound(std::chrono::seconds length) {
    const auto end = std::chrono::steady_clock::now() + length;
    int score = 0;
    newTarget();
    while (!closed_ && std::chrono::steady_clock::now() < end) {
        drawRound(score, end - std::chrono::steady_clock::now());
        for (const XButtonEvent& click : pump(std::chrono::milliseconds(50), nullptr)) {
            if (std::hypot(click.x - targetX_, click.y - targetY_) <= kTargetRadius) {
                ++score;
                newTarget();
            }
        }
    }
    return score;
}

GameWindow::Request GameWindow::waitBetweenRounds(const std::vector<std::string>& lines) {
    Request request = Request::none;
    while (request == Request::none && !closed_) {
        drawLines(lines);
        if (!pump(std::chrono::milliseconds(200), &request).empty()) {
            request = Request::startRound;
        }
    }
    return closed_ ? Request::quit : request;
}

void GameWindow::drawRound(int score, std::chrono::steady_clock::duration left) {
    cairo_t* cr = cairo_create(surface_);
    setColour(cr, 0.10, 0.18, 0.12);
    cairo_paint(cr);
    for (int ring = 0; ring < 4; ++ring) {
        cairo_arc(cr, targetX_, targetY_, kTargetRadius * (4 - ring) / 4.0, 0, 2 * M_PI);
        ring % 2 == 0 ? setColour(cr, 0.85, 0.15, 0.15) : setColour(cr, 1, 1, 1);
        cairo_fill(cr);
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left).count() + 1;
    const std::string status =
        "Score " + std::to_string(score) + "    Time " + std::to_string(seconds) + " s";
    setColour(cr, 1, 1, 1);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, 20);
    cairo_move_to(cr, 16, 28);
    cairo_show_text(cr, status.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    XFlush(display_);
}

void GameWindow::drawLines(const std::vector<std::string>& lines) {
    cairo_t* cr = cairo_create(surface_);
    setColour(cr, 0.10, 0.18, 0.12);
    cairo_paint(cr);
    setColour(cr, 1, 1, 1);
    cairo_select_font_face(cr, "Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 18);
    double y = 40;
    for (const std::string& line : lines) {
        cairo_move_to(cr, 40, y);
        cairo_show_text(cr, line.c_str());
        y += 28;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
    XFlush(display_);
}
