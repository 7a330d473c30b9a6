#include "ui/x11/X11Host.h"

#include "platform/posix/Display.h"
#include "ui/Frame.h"
#include "ui/Styles.h"
#include "ui/x11/ActivityPicture.h"
#include "ui/x11/ControlPainter.h"
#include "ui/x11/Fonts.h"
#include "ui/x11/Properties.h"

#include <X11/XKBlib.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace ui {

FrameDecorations frameDecorations() {
    return FrameDecorations{3, 3, 19};
}

std::unique_ptr<Host> makeHost() {
    return std::make_unique<x11::X11Host>();
}

}  // namespace ui

namespace ui::x11 {

namespace {

unsigned long pixelOf(Display* display, std::uint32_t rgb) {
    XColor colour{};
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    const int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour)) {
        return colour.pixel;
    }
    return WhitePixel(display, screen);
}

NativeWindow& native(WindowState& window) {
    return static_cast<NativeWindow&>(window);
}

}  // namespace

X11Host::X11Host() : windowThread_(std::this_thread::get_id()) {
    display_ = platform::openDisplay();
    if (display_ == nullptr) {
        return;
    }
    wmProtocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
    wmDeleteWindow_ = XInternAtom(display_, "WM_DELETE_WINDOW", False);
    // Holding Space must give one click on release, not one per repeated key.
    XkbSetDetectableAutoRepeat(display_, True, nullptr);
}

X11Host::~X11Host() {
    close();
}

WindowState* X11Host::createFrameWindow(Frame& owner, const std::string& className,
                                        const std::string& title) {
    if (display_ == nullptr) {
        return nullptr;
    }
    const int screen = DefaultScreen(display_);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixelOf(display_, kButtonFace);
    attributes.event_mask =
        ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    const ::Window xid =
        XCreateWindow(display_, RootWindow(display_, screen), 0, 0, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (xid == 0) {
        return nullptr;
    }
    auto window = std::make_unique<NativeWindow>(WindowKind::Frame, owner.getId(), 0, xid);
    window->content.setText(title);
    window->owner.store(&owner);
    describeFrameWindow(display_, xid, className, wmDeleteWindow_);
    frameWindow_ = window.get();
    dialog_.add(*frameWindow_);
    windows_.push_back(std::move(window));
    showText(*frameWindow_);
    place(*frameWindow_);
    XFlush(display_);
    return frameWindow_;
}

WindowState* X11Host::createControl(WindowKind kind, int id, int style, const std::string& text) {
    if (display_ == nullptr || frameWindow_ == nullptr || frameWindow_->destroyed) {
        return nullptr;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel =
        pixelOf(display_, kind == WindowKind::Edit ? kWindowBackground : kButtonFace);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
    const ::Window xid =
        XCreateWindow(display_, frameWindow_->xid, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (xid == 0) {
        return nullptr;
    }
    windows_.push_back(std::make_unique<NativeWindow>(kind, id, style, xid));
    NativeWindow* created = windows_.back().get();
    created->content.setText(text);
    created->content.moveCaretToEnd();
    dialog_.add(*created);
    showText(*created);
    if (kind == WindowKind::StatusPanel) {
        created->font = *defaultGuiFont();
        placeStatusBars();
    }
    return created;
}

// The requests of a call leave before it returns, so that what the caller asked for reaches the
// X server now and not at the window thread's next turn.
bool X11Host::call(const std::function<void()>& operation) {
    const auto flushed = [this, &operation] {
        operation();
        if (display_ != nullptr) {
            XFlush(display_);
        }
    };
    if (onWindowThread()) {
        flushed();
        return true;
    }
    return tasks_.runAndWait(flushed);
}

void X11Host::runOnce() {
    if (display_ == nullptr) {
        return;
    }
    XFlush(display_);
    if (XPending(display_) == 0) {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {tasks_.wakeHandle(), POLLIN, 0}};
        poll(fds, 2, msUntilNextPicture());
    }
    tasks_.runQueued();
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        dispatch(event);
    }
    advanceAnimations();
}

void X11Host::close() {
    tasks_.close();
    if (display_ != nullptr) {
        destroyAll();
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    dialog_.reset();
}

void X11Host::place(WindowState& state) {
    NativeWindow& window = native(state);
    int x = window.x, y = window.y, width = window.width, height = window.height;
    if (window.kind == WindowKind::Frame) {
        // The X window is the client area; the decorations it is counted with surround it.
        const FrameDecorations decorations = frameDecorations();
        x += decorations.borderWidth;
        y += decorations.borderHeight + decorations.captionHeight;
        width -= decorations.addedWidth();
        height -= decorations.addedHeight();
        setFixedPlacement(display_, window.xid, x, y, width, height);
    }
    XMoveResizeWindow(display_, window.xid, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    // Placing neither shows, hides nor activates: an empty window just cannot be mapped.
    map(window);
    if (&window == frameWindow_) {
        placeStatusBars();
    }
}

void X11Host::show(WindowState& window, bool visible) {
    window.visible = visible;
    map(native(window));
    if (visible && window.kind == WindowKind::Frame) {
        activate(window);
    }
}

void X11Host::map(NativeWindow& window) {
    int width = window.width, height = window.height;
    if (window.kind == WindowKind::Frame) {
        width -= frameDecorations().addedWidth();
        height -= frameDecorations().addedHeight();
    }
    // An empty window shows nothing, as a window of size 0 x 0 does on the desktop.
    if (window.visible && width > 0 && height > 0) {
        XMapWindow(display_, window.xid);
    } else {
        XUnmapWindow(display_, window.xid);
    }
}

void X11Host::invalidate(WindowState& window) {
    if (!window.destroyed) {
        XClearArea(display_, native(window).xid, 0, 0, 0, 0, True);
    }
}

void X11Host::showText(WindowState& window) {
    // Every window's text is its name, as other programs (and assistive tools) read window texts
    // on the desktop; a password field's never is.
    if (window.kind == WindowKind::Edit && (window.style & ES_PASSWORD) != 0) {
        invalidate(window);
        return;
    }
    if (window.kind == WindowKind::Frame) {
        setFrameTitle(display_, native(window).xid, window.text());
        return;
    }
    XStoreName(display_, native(window).xid, window.text().c_str());
    invalidate(window);
}

bool X11Host::openClip(WindowState&, int clip, const std::string& moduleFileName) {
    // The one clip there is: the toolkit's own drawing of the shell's activity picture.
    return isActivityClip(clip, moduleFileName);
}

void X11Host::fontChanged(WindowState&) {
    // Controls are drawn with their state's font at every paint; nothing is cached.
}

void X11Host::activate(WindowState& window) {
    activateFrame(display_, native(window).xid);
}

void X11Host::minimise(WindowState& window) {
    XIconifyWindow(display_, native(window).xid, DefaultScreen(display_));
    XFlush(display_);
}

Size X11Host::screenSize() const {
    return Size{DisplayWidth(display_, DefaultScreen(display_)),
                DisplayHeight(display_, DefaultScreen(display_))};
}

void X11Host::setDefaultButton(WindowState* button) {
    apply(dialog_.setDefaultButton(button));
}

void X11Host::focus(WindowState* window) {
    apply(dialog_.focus(window));
}

void X11Host::destroyAll() {
    if (frameWindow_ == nullptr || frameWindow_->destroyed) {
        return;
    }
    for (auto& window : windows_) {
        window->destroyed = true;
        window->playing = false;
    }
    dialog_.reset();
    XDestroyWindow(display_, frameWindow_->xid);
    XFlush(display_);
}

TextMetrics X11Host::textMetrics(const FontSpec& font) {
    return x11::textMetrics(font);
}

Size X11Host::textSize(const FontSpec& font, const std::string& text, int wrapWidth) {
    return x11::textSize(font, text, wrapWidth);
}

NativeWindow* X11Host::find(::Window xid) const {
    for (const auto& window : windows_) {
        if (window->xid == xid) {
            return window.get();
        }
    }
    return nullptr;
}

Frame* X11Host::target() const {
    Frame* owner = frameWindow_ != nullptr ? frameWindow_->owner.load() : nullptr;
    return owner != nullptr && owner->handle() == frameWindow_ ? owner : nullptr;
}

void X11Host::advanceAnimations() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& window : windows_) {
        if (advancePicture(*window, now)) {
            invalidate(*window);
        }
    }
}

int X11Host::msUntilNextPicture() const {
    const auto now = std::chrono::steady_clock::now();
    long long wait = -1;
    for (const auto& window : windows_) {
        const long long due = x11::msUntilNextPicture(*window, now);
        if (due >= 0) {
            wait = wait < 0 ? due : std::min(wait, due);
        }
    }
    return static_cast<int>(std::min<long long>(wait, INT_MAX));
}

void X11Host::placeStatusBars() {
    const int clientWidth = frameWindow_->width - frameDecorations().addedWidth();
    const int clientHeight = frameWindow_->height - frameDecorations().addedHeight();
    for (auto& window : windows_) {
        if (window->kind == WindowKind::StatusPanel && !window->destroyed) {
            window->height = statusBarHeight(*window);
            window->width = std::max(clientWidth, 0);
            window->x = 0;
            window->y = clientHeight - window->height;
            XMoveResizeWindow(display_, window->xid, window->x, window->y,
                              static_cast<unsigned>(std::max(window->width, 1)),
                              static_cast<unsigned>(std::max(window->height, 1)));
            map(*window);
        }
    }
}

}  // namespace ui::x11
