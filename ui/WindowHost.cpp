/*
 * Runs a frame and its controls on X11 from the one thread that made the host. runOnce() drives
 * it: it sleeps until an X event, a wake or the next animation picture, carries out what other
 * threads queued through call(), then hands the events to dispatch(), which paints or turns keys
 * and clicks into commands for the frame. The lock guards the queue and not the windows, so work
 * on windows belongs on that thread. A destroyed window is flagged and its NativeWindow kept, so
 * stored pointers stay valid as long as the host does.
 */
#include "ui/WindowHost.h"

#include "platform/Display.h"
#include "ui/ControlPainter.h"
#include "ui/Icon.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/keysym.h>
#include <cairo-xlib.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

namespace ui {

namespace {

// The command a clicked button sends its frame: the notification code (0, clicked) in the high
// 16 bits, the button's id in the low 16 bits.
unsigned long clickedCommand(int id) {
    return static_cast<unsigned long>(id) & 0xFFFF;
}

unsigned long pixelOf(Display* display, std::uint32_t rgb) {
    XColor colour{};
    // Multiplying by 257 spreads 8 bits over X's 16: 0xFF becomes 0xFFFF and 0xD4 becomes 0xD4D4,
    // where a shift by 8 would leave white at 0xFF00.
    colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    const int screen = DefaultScreen(display);
    if (XAllocColor(display, DefaultColormap(display, screen), &colour)) {
        return colour.pixel;
    }
    // A colour that cannot be allocated does not stop the window from being made; its background
    // is white instead.
    return WhitePixel(display, screen);
}

}  // namespace

NativeWindow::NativeWindow(WindowHost& host, WindowKind kind, int id, int style)
    : host(host), kind(kind), id(id), style(style) {}

NativeWindow::~NativeWindow() {
    if (font.description != nullptr) {
        pango_font_description_free(font.description);
    }
}

// The window keeps a copy of the description and frees it itself, so source may go afterwards.
// source must not be null. Nothing is invalidated here, so the new font shows at the next paint.
void NativeWindow::setFont(Font source) {
    if (font.description != nullptr) {
        pango_font_description_free(font.description);
    }
    font = FontSpec{pango_font_description_copy(source->description), source->underline,
                    source->strikeOut};
}

// The calling thread becomes the window thread, so the host has to be made where its loop will
// run. Without a display the constructor stops early; creating windows then gives null and
// runOnce() returns at once.
WindowHost::WindowHost() : windowThread(std::this_thread::get_id()) {
    display = platform::openDisplay();
    if (display == nullptr) {
        return;
    }
    wmProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wmDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Holding Space must give one click on release, not one per repeated key.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    // Non-blocking, because runOnce() reads it on turns that an X event started too, and a
    // blocking read would hang there.
    wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

WindowHost::~WindowHost() {
    // Comes first: it releases threads still waiting in call() and closes the display before the
    // descriptor goes.
    close();
    if (wakeFd >= 0) {
        ::close(wakeFd);
    }
}

NativeWindow* WindowHost::createFrameWindow(Frame& owner, const std::string& className,
                                            const std::string& title) {
    if (display == nullptr) {
        return nullptr;
    }
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = pixelOf(display, kButtonFace);
    // The frame listens for keys and the controls for the mouse, so key events arrive here and
    // keyPress() passes them to the focused control. StructureNotifyMask brings the DestroyNotify
    // that dispatch() handles.
    attributes.event_mask =
        ExposureMask | KeyPressMask | KeyReleaseMask | StructureNotifyMask | FocusChangeMask;
    const ::Window xid =
        XCreateWindow(display, RootWindow(display, screen), 0, 0, 1, 1, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (xid == 0) {
        return nullptr;
    }
    auto window = std::make_unique<NativeWindow>(*this, WindowKind::Frame, owner.getId(), 0);
    window->xid = xid;
    window->text = title;
    window->owner.store(&owner);

    // XClassHint wants writable characters, hence the copy.
    std::string name = className;
    XClassHint classHint{name.data(), name.data()};
    XSetClassHint(display, xid, &classHint);
    XSetWMProtocols(display, xid, &wmDeleteWindow, 1);
    // Caption, system menu and minimise box: the window can be moved, minimised and closed, but
    // neither resized nor maximised.
    struct {
        // Xlib takes format 32 data as an array of longs, even where a long has 64 bits, so the
        // fields must not become 32-bit integers. The 5 passed below counts them.
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motifHints{1 | 2, 4 | 8 | 32, 2 | 8 | 16 | 32, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motifHints), 5);
    setIcon(xid);
    frame = &owner;
    frameWindow = window.get();
    showText(*frameWindow);
    place(*frameWindow);
    // Moving the unique_ptr leaves the window itself where it is, so frameWindow stays valid while
    // the list grows.
    windows.push_back(std::move(window));
    XFlush(display);
    return frameWindow;
}

NativeWindow* WindowHost::createControl(WindowKind kind, int id, int style,
                                        const std::string& text) {
    // A control needs a live frame window as its X parent; one asked for after the frame has
    // closed gets null.
    if (display == nullptr || frameWindow == nullptr || frameWindow->destroyed) {
        return nullptr;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel =
        pixelOf(display, kind == WindowKind::Edit ? kWindowBackground : kButtonFace);
    attributes.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | ButtonMotionMask;
    const ::Window xid =
        XCreateWindow(display, frameWindow->xid, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWBackPixel | CWEventMask, &attributes);
    if (xid == 0) {
        return nullptr;
    }
    auto window = std::make_unique<NativeWindow>(*this, kind, id, style);
    window->xid = xid;
    window->text = text;
    // Typing starts at the end of the initial text.
    window->caret = text.size();
    windows.push_back(std::move(window));
    NativeWindow* created = windows.back().get();
    showText(*created);
    // A status panel takes its place from the frame's client area at once and needs no bounds from
    // its creator.
    if (kind == WindowKind::StatusPanel) {
        created->setFont(defaultGuiFont());
        placeStatusBars();
    }
    return created;
}

bool WindowHost::call(const std::function<void()>& operation) {
    // On the window thread the operation runs directly, since waiting there for the loop would
    // never end. Elsewhere the Task lives on the caller's stack, which works because this method
    // does not return before the Task is finished or refused.
    if (onWindowThread()) {
        operation();
        return true;
    }
    Task task{&operation};
    std::unique_lock<std::mutex> lock(queueLock);
    // Tested under the lock that close() holds while it sets the flag, so a task is either queued
    // before close() empties the queue or refused here; none is left waiting for a loop that has
    // ended.
    if (closed) {
        return false;
    }
    queue.push_back(&task);
    wake();
    taskFinished.wait(lock, [&] { return task.finished; });
    // False when close() finished the task without running it.
    return task.ran;
}

void WindowHost::wake() {
    if (wakeFd >= 0) {
        const std::uint64_t one = 1;
        // The eventfd adds up what is written, so several wakes may end a single wait. A failed
        // write can be ignored: a counter too full to add to is readable anyway.
        [[maybe_unused]] const ssize_t written = ::write(wakeFd, &one, sizeof one);
    }
}

void WindowHost::runOnce() {
    if (display == nullptr) {
        return;
    }
    // Requests still in Xlib's buffer have to reach the server before the thread sleeps, or the
    // changes would not show until some later event.
    XFlush(display);
    // Events Xlib has already read from the socket lie in its own queue, where poll() cannot see
    // them, so the wait is skipped when there are some.
    if (XPending(display) == 0) {
        pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        poll(fds, 2, msUntilNextPicture());
    }
    std::uint64_t wakes;
    // Drained before the queue is looked at: a wake that arrives later leaves the descriptor
    // readable and ends the next wait. Draining afterwards could swallow the wake of a task that
    // was just missed.
    [[maybe_unused]] const ssize_t drained = ::read(wakeFd, &wakes, sizeof wakes);
    for (;;) {
        Task* task;
        {
            std::lock_guard<std::mutex> lock(queueLock);
            if (queue.empty()) {
                break;
            }
            // The task is taken out under the lock but runs without it, so other threads can go on
            // queueing, and the operation itself may lead to close(), which takes the same lock.
            task = queue.front();
            queue.pop_front();
        }
        (*task->operation)();
        std::lock_guard<std::mutex> lock(queueLock);
        // Once the lock is released the waiting thread may return, and its Task is gone with its
        // stack frame, so nothing touches the Task after this.
        task->ran = task->finished = true;
        taskFinished.notify_all();
    }
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        dispatch(event);
    }
    advanceAnimations();
}

// First turns away further tasks and releases the waiting callers, then takes down the windows and
// the connection. A second call, such as the destructor's, finds an empty queue and no display and
// does no harm.
void WindowHost::close() {
    {
        std::lock_guard<std::mutex> lock(queueLock);
        closed = true;
        for (Task* task : queue) {
            task->finished = true;
        }
        queue.clear();
        taskFinished.notify_all();
    }
    if (display != nullptr) {
        // Needs the connection, so it precedes XCloseDisplay(); the null display then marks the
        // host as closed for runOnce() and the create methods.
        destroyAll();
        XCloseDisplay(display);
        display = nullptr;
    }
    focused = mouseCapture = nullptr;
}

void WindowHost::place(NativeWindow& window) {
    int x = window.x, y = window.y, width = window.width, height = window.height;
    // The state of a frame holds its outer size. With a 3-pixel border and a 19-pixel caption, a
    // frame of 206 x 125 at 10, 10 becomes an X window of 200 x 100 at 13, 32.
    if (window.kind == WindowKind::Frame) {
        // The X window is the client area; the decorations it is counted with surround it.
        x += kFrameBorder;
        y += kFrameBorder + kCaptionHeight;
        width -= 2 * kFrameBorder;
        height -= 2 * kFrameBorder + kCaptionHeight;
        XSizeHints hints{};
        hints.flags = USPosition | PMinSize | PMaxSize | PWinGravity;
        hints.x = x;
        hints.y = y;
        // Equal minimum and maximum sizes tell the window manager that the frame cannot be
        // resized, so they have to follow each new size.
        hints.min_width = hints.max_width = std::max(width, 1);
        hints.min_height = hints.max_height = std::max(height, 1);
        // The position names the client area, wherever a window manager puts its decorations.
        hints.win_gravity = StaticGravity;
        XSetWMNormalHints(display, window.xid, &hints);
    }
    // X refuses a width or height of 0, so an empty window is given 1 x 1 and map() keeps it off
    // the screen.
    XMoveResizeWindow(display, window.xid, x, y, static_cast<unsigned>(std::max(width, 1)),
                      static_cast<unsigned>(std::max(height, 1)));
    // Placing neither shows, hides nor activates: an empty window just cannot be mapped.
    map(window);
    // Status panels hang on the bottom edge of the client area and have to follow the frame's
    // size.
    if (&window == frameWindow) {
        placeStatusBars();
    }
}

void WindowHost::show(NativeWindow& window, bool visible) {
    // The wish is kept even while the window is empty; place() calls map() again, and the window
    // appears once it has a size.
    window.visible = visible;
    map(window);
    if (visible && window.kind == WindowKind::Frame) {
        activate(window);
    }
}

void WindowHost::map(NativeWindow& window) {
    int width = window.width, height = window.height;
    // Only a frame counts decorations in its size; a control's size is that of its X window.
    if (window.kind == WindowKind::Frame) {
        width -= 2 * kFrameBorder;
        height -= 2 * kFrameBorder + kCaptionHeight;
    }
    // An empty window shows nothing, as a window of size 0 x 0 does on the desktop.
    if (window.visible && width > 0 && height > 0) {
        XMapWindow(display, window.xid);
    } else {
        XUnmapWindow(display, window.xid);
    }
}

void WindowHost::invalidate(NativeWindow& window) {
    if (!window.destroyed) {
        // Width and height 0 mean the whole window, and True asks for an Expose event. Painting
        // therefore happens later, in dispatch(), and a state changed right after this call is
        // still drawn.
        XClearArea(display, window.xid, 0, 0, 0, 0, True);
    }
}

void WindowHost::showText(NativeWindow& window) {
    // Every window's text is its name, as other programs (and assistive tools) read window texts
    // on the desktop; a password field's never is.
    if (window.kind == WindowKind::Edit && (window.style & ES_PASSWORD) != 0) {
        invalidate(window);
        return;
    }
    XStoreName(display, window.xid, window.text.c_str());
    // A control draws its own text and needs a new paint. A frame's text is its caption, outside
    // the client area, so it is published for the window manager instead, in UTF-8 as well.
    if (window.kind != WindowKind::Frame) {
        invalidate(window);
        return;
    }
    const std::string utf8 = toUtf8(window.text);
    XChangeProperty(display, window.xid, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void WindowHost::activate(NativeWindow& window) {
    XRaiseWindow(display, window.xid);
    // A window manager activates through its own protocol; without one the focus is set
    // directly, which only works once the window is mapped (the error is ignored otherwise).
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.xid;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    // Sent to the root window with the substructure masks, which is where a window manager listens
    // for such requests.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window.xid, &attributes) &&
        attributes.map_state == IsViewable) {
        XSetInputFocus(display, window.xid, RevertToParent, CurrentTime);
    }
}

void WindowHost::minimise(NativeWindow& window) {
    XIconifyWindow(display, window.xid, DefaultScreen(display));
    XFlush(display);
}

void WindowHost::screenSize(int* width, int* height) const {
    *width = DisplayWidth(display, DefaultScreen(display));
    *height = DisplayHeight(display, DefaultScreen(display));
}

// Keeps at most one button marked as default; null leaves none. Only the buttons that change are
// drawn again.
void WindowHost::setDefaultButton(NativeWindow* button) {
    for (auto& window : windows) {
        if (window->kind == WindowKind::Button && window->isDefault && window.get() != button) {
            window->isDefault = false;
            invalidate(*window);
        }
    }
    if (button != nullptr) {
        button->isDefault = true;
        invalidate(*button);
    }
}

// Moves the toolkit's own focus mark; the X input focus stays with the frame's window. Null takes
// the mark away.
void WindowHost::focus(NativeWindow* window) {
    if (window == focused) {
        return;
    }
    NativeWindow* previous = focused;
    focused = window;
    if (previous != nullptr) {
        // A button that loses the focus while Space is held is let go, so the release that follows
        // does not click it.
        previous->pressed = false;
        invalidate(*previous);
    }
    if (window != nullptr) {
        invalidate(*window);
    }
}

// Destroying the frame's X window takes its children with it, so the controls only need the flag.
// Events still queued for them are then dropped in dispatch(), and a second call does nothing.
void WindowHost::destroyAll() {
    if (frameWindow == nullptr || frameWindow->destroyed) {
        return;
    }
    for (auto& window : windows) {
        window->destroyed = true;
        window->playing = false;
    }
    focused = mouseCapture = nullptr;
    XDestroyWindow(display, frameWindow->xid);
    XFlush(display);
}

NativeWindow* WindowHost::find(::Window xid) const {
    for (const auto& window : windows) {
        if (window->xid == xid) {
            return window.get();
        }
    }
    return nullptr;
}

Frame* WindowHost::target() const {
    Frame* owner = frameWindow != nullptr ? frameWindow->owner.load() : nullptr;
    // The frame counts only while its handle still names this window; otherwise callers get null
    // and leave its handlers alone.
    return owner != nullptr && owner->handle() == frameWindow ? owner : nullptr;
}

void WindowHost::dispatch(XEvent& event) {
    NativeWindow* window = find(event.xany.window);
    if (window == nullptr || window->destroyed) {
        return;
    }
    switch (event.type) {
        case Expose:
            // One exposure can arrive as several events, and count says how many are still to
            // come. paint() draws the whole window, so once, at the last of them, is enough.
            if (event.xexpose.count == 0) {
                paint(*window);
            }
            break;
        case KeyPress:
            keyPress(event.xkey);
            break;
        case KeyRelease:
            keyRelease(event.xkey);
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            // Motion and button events have the same layout up to the coordinates and the state,
            // so a motion event can be read as a button event as long as its button field is left
            // alone.
            buttonEvent(event.xbutton, event.type);
            break;
        case ClientMessage:
            if (window == frameWindow && event.xclient.message_type == wmProtocols &&
                static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow) {
                // The close box: nothing of the frame is asked; the window goes and the frame
                // hears of it afterwards.
                if (Frame* owner = target()) {
                    // Gives onCreate() its turn first, so that a frame closed before its first
                    // operation does not get onDestroy() alone.
                    owner->attach();
                }
                destroyAll();
                // Asked again rather than remembered, because attach() has run the frame's own
                // code in between.
                if (Frame* owner = target()) {
                    owner->onDestroy();
                }
            }
            break;
        case DestroyNotify:
            // Destroyed from outside the toolkit (another client killed it).
            if (window == frameWindow) {
                // Reached only when the toolkit did not destroy the window itself: destroyAll()
                // sets the flag that stops its own DestroyNotify at the top of this method, so
                // onDestroy() is not called twice.
                destroyAll();
                if (Frame* owner = target()) {
                    owner->attach();
                    owner->onDestroy();
                }
            }
            break;
        default:
            break;
    }
}

void WindowHost::paint(NativeWindow& window) {
    XWindowAttributes attributes;
    // The server is asked for the real size and visual, and a window that is not on the screen is
    // left alone; it gets a new Expose when it appears.
    if (!XGetWindowAttributes(display, window.xid, &attributes) ||
        attributes.map_state != IsViewable) {
        return;
    }
    cairo_surface_t* surface = cairo_xlib_surface_create(display, window.xid, attributes.visual,
                                                         attributes.width, attributes.height);
    cairo_t* cr = cairo_create(surface);
    // Drawn off screen first, so that the window never shows half a picture.
    cairo_push_group(cr);
    if (window.kind == WindowKind::Frame) {
        cairo_set_source_rgb(cr, ((kButtonFace >> 16) & 0xFF) / 255.0,
                             ((kButtonFace >> 8) & 0xFF) / 255.0, (kButtonFace & 0xFF) / 255.0);
        cairo_paint(cr);
        if (Frame* owner = target()) {
            // onCreate() has to run before the first onPaint(), even when an Expose is the first
            // thing the frame hears of.
            owner->attach();
            const Rect client{0, 0, attributes.width, attributes.height};
            owner->handlePaint(cr, PaintInfo{client}, client);
        }
    } else {
        paintControl(window, cr, focused == &window);
    }
    // Copies the finished picture to the window in one step.
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

// Tab, Enter and Escape are taken before a focused edit field sees the key. Then comes the edit
// field, then Space on a button, and mnemonics last, so that a y typed into a field is text and
// does not press "&Yes".
void WindowHost::keyPress(XKeyEvent& event) {
    if (frameWindow->destroyed || !frameWindow->enabled) {
        return;
    }
    char typed[32];
    KeySym key = NoSymbol;
    const int length = XLookupString(&event, typed, sizeof typed, &key, nullptr);
    switch (key) {
        case XK_Tab:
        case XK_ISO_Left_Tab:
            // Shift+Tab may arrive as a key symbol of its own or as Tab with the Shift state; both
            // go backwards.
            moveFocus(key == XK_ISO_Left_Tab || (event.state & ShiftMask) != 0);
            return;
        case XK_Return:
        case XK_KP_Enter:
            // A focused button is pressed itself; anywhere else Enter is the frame's command 1.
            if (focused != nullptr && focused->kind == WindowKind::Button &&
                focused->takesInput()) {
                click(*focused);
            } else {
                sendCommand(1);
            }
            return;
        case XK_Escape:
            sendCommand(2);
            return;
        default:
            break;
    }
    if (focused != nullptr && focused->kind == WindowKind::Edit && focused->takesInput()) {
        editKey(*focused, key, std::string(typed, static_cast<std::size_t>(std::max(length, 0))));
        return;
    }
    if (key == XK_space && focused != nullptr && focused->kind == WindowKind::Button &&
        focused->takesInput()) {
        // Space only shows the button pressed here; the click follows in keyRelease().
        focused->pressed = true;
        invalidate(*focused);
        return;
    }
    // One byte typed without Control can be a mnemonic. It is lowered first, as parseCaption()
    // does with the caption's letter, so y and Y both press "&Yes".
    if (length == 1 && (event.state & ControlMask) == 0) {
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed[0])));
        for (auto& window : windows) {
            if (window->kind == WindowKind::Button && window->takesInput() &&
                (window->style & SS_NOPREFIX) == 0 &&
                parseCaption(window->text, true).mnemonic == letter) {
                focus(window.get());
                click(*window);
                // Leaves the loop at once, because the click's handler may create controls and so
                // change the list being walked.
                return;
            }
        }
    }
}

void WindowHost::keyRelease(XKeyEvent& event) {
    // Index 0 ignores the modifiers, so Space still counts when Shift is down at its release.
    const KeySym key = XLookupKeysym(&event, 0);
    if (key == XK_space && focused != nullptr && focused->kind == WindowKind::Button &&
        focused->pressed) {
        focused->pressed = false;
        invalidate(*focused);
        // Asked again, since the button may have stopped taking input while Space was held.
        if (focused->takesInput()) {
            click(*focused);
        }
    }
}

void WindowHost::editKey(NativeWindow& edit, KeySym key, const std::string& typed) {
    const bool writable = (edit.style & ES_READONLY) == 0;
    std::string& text = edit.text;
    // The caret is a byte offset, and the text may have become shorter since the last key.
    edit.caret = std::min(edit.caret, text.size());
    switch (key) {
        case XK_Left:
        case XK_KP_Left:
            edit.caret = previousCharacter(text, edit.caret);
            break;
        case XK_Right:
        case XK_KP_Right:
            edit.caret = nextCharacter(text, edit.caret);
            break;
        case XK_Home:
        case XK_KP_Home:
            edit.caret = 0;
            break;
        case XK_End:
        case XK_KP_End:
            edit.caret = text.size();
            break;
        case XK_BackSpace:
            if (writable && edit.caret > 0) {
                // Removes a whole character: behind a two-byte UTF-8 letter the caret goes back by
                // 2 and both bytes are erased.
                const std::size_t from = previousCharacter(text, edit.caret);
                text.erase(from, edit.caret - from);
                edit.caret = from;
            }
            break;
        case XK_Delete:
        case XK_KP_Delete:
            if (writable && edit.caret < text.size()) {
                text.erase(edit.caret, nextCharacter(text, edit.caret) - edit.caret);
            }
            break;
        default: {
            // Bytes from 0x80 up pass as printable, so accented letters can be typed; control
            // characters and keys without text, such as Shift alone, do not.
            const bool printable =
                !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
                    const unsigned char byte = static_cast<unsigned char>(c);
                    return byte >= 0x20 && byte != 0x7F;
                });
            const bool digits = std::all_of(typed.begin(), typed.end(), [](char c) {
                return std::isdigit(static_cast<unsigned char>(c)) != 0;
            });
            // Input that breaks a rule is refused whole, not cut to fit. The limit counts bytes:
            // with maxLength 8, a text of 8 bytes takes no more. A read-only field still lets the
            // caret move.
            if (!writable || !printable || ((edit.style & ES_NUMBER) != 0 && !digits) ||
                text.size() + typed.size() > edit.maxLength) {
                return;
            }
            text.insert(edit.caret, typed);
            edit.caret += typed.size();
            break;
        }
    }
    // Caret movements come through here as well, since the caret is part of what is drawn.
    showText(edit);
}

// A press makes a button the mouse capture, motion shows whether letting go would click, and the
// release decides. An edit field only takes the focus and the caret on a press.
void WindowHost::buttonEvent(XButtonEvent& event, int type) {
    NativeWindow* window = find(event.window);
    if (window == nullptr || frameWindow->destroyed || !frameWindow->enabled) {
        return;
    }
    if (type == ButtonPress) {
        if (event.button != Button1 || !window->takesInput()) {
            return;
        }
        if (window->kind == WindowKind::Button) {
            focus(window);
            mouseCapture = window;
            window->pressed = true;
            invalidate(*window);
        } else if (window->kind == WindowKind::Edit) {
            window->caret = editOffsetAt(*window, event.x);
            focus(window);
            invalidate(*window);
        }
        return;
    }
    // Ignores a drag or release that did not begin with a press on this button.
    if (mouseCapture != window) {
        return;
    }
    // X keeps sending the events to the pressed window while the mouse button is down, with
    // coordinates relative to it, so they can be negative or too large. On a button 75 wide, x =
    // 74 is inside and 75 is not.
    const bool inside =
        event.x >= 0 && event.y >= 0 && event.x < window->width && event.y < window->height;
    if (type == MotionNotify) {
        if (inside != window->pressed) {
            window->pressed = inside;
            invalidate(*window);
        }
        return;
    }
    // The capture and the pressed look are cleared before the click, whose handler may hide or
    // destroy the window.
    mouseCapture = nullptr;
    window->pressed = false;
    invalidate(*window);
    if (inside && window->takesInput()) {
        click(*window);
    }
}

void WindowHost::click(NativeWindow& button) {
    sendCommand(clickedCommand(button.id));
}

// Clicks, Enter, Escape and mnemonics all reach the frame here, and attach() makes sure that
// onCreate() has run before the first command.
void WindowHost::sendCommand(unsigned long command) {
    if (Frame* owner = target()) {
        owner->attach();
        owner->handleCommand(command);
    }
}

// Goes round the controls that take input in the order they were created. With the focus on none
// of them, Tab starts at the first and Shift+Tab at the last.
void WindowHost::moveFocus(bool backwards) {
    std::vector<NativeWindow*> stops;
    for (auto& window : windows) {
        if (window->isTabStop() && window->takesInput()) {
            stops.push_back(window.get());
        }
    }
    if (stops.empty()) {
        return;
    }
    const auto current = std::find(stops.begin(), stops.end(), focused);
    std::size_t next;
    if (current == stops.end()) {
        next = backwards ? stops.size() - 1 : 0;
    } else {
        const std::size_t at = static_cast<std::size_t>(current - stops.begin());
        // The size is added before 1 is taken off because the index is unsigned: backwards from 0
        // of 3 gives (0 + 3 - 1) % 3 = 2.
        next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    focus(stops[next]);
    if (stops[next]->kind == WindowKind::Edit) {
        stops[next]->caret = stops[next]->text.size();
    }
}

void WindowHost::advanceAnimations() {
    const auto now = std::chrono::steady_clock::now();
    for (auto& window : windows) {
        if (!window->playing || now < window->nextPicture) {
            continue;
        }
        if (window->picture + 1 < kActivityPictures) {
            // repeatsLeft counts whole runs, and a negative value repeats without end. With 2, the
            // end of the first run leaves 1 and starts over; the end of the second leaves 0 and
            // stops on the last picture.
            ++window->picture;
        } else if (window->repeatsLeft < 0 || --window->repeatsLeft > 0) {
            window->picture = 0;
        } else {
            window->playing = false;
        }
        // Counted from now and not from the time that was due, so a loop that was held up shows
        // the next picture later instead of rushing through those it missed.
        window->nextPicture = now + std::chrono::milliseconds(kActivityPictureMs);
        invalidate(*window);
    }
}

int WindowHost::msUntilNextPicture() const {
    const auto now = std::chrono::steady_clock::now();
    // Stays -1 when nothing plays, which poll() takes as no time limit.
    long long wait = -1;
    for (const auto& window : windows) {
        if (window->playing) {
            // An overdue picture gives 0, since a negative wait would read as no limit. Of
            // pictures due in 40 and 15 milliseconds, the 15 wins.
            const long long due = std::max<long long>(
                0, std::chrono::duration_cast<std::chrono::milliseconds>(window->nextPicture - now)
                       .count());
            wait = wait < 0 ? due : std::min(wait, due);
        }
    }
    return static_cast<int>(std::min<long long>(wait, INT_MAX));
}

void WindowHost::placeStatusBars() {
    const int clientWidth = frameWindow->width - 2 * kFrameBorder;
    const int clientHeight = frameWindow->height - 2 * kFrameBorder - kCaptionHeight;
    for (auto& window : windows) {
        if (window->kind == WindowKind::StatusPanel && !window->destroyed) {
            // The height is asked for first because the position depends on it: in a client area
            // 100 high, a bar of 20 starts at 80.
            window->height = statusBarHeight(*window);
            // A frame that has no size yet gives a negative client width; the panel then gets
            // width 0, and map() keeps it hidden.
            window->width = std::max(clientWidth, 0);
            window->x = 0;
            window->y = clientHeight - window->height;
            XMoveResizeWindow(display, window->xid, window->x, window->y,
                              static_cast<unsigned>(std::max(window->width, 1)),
                              static_cast<unsigned>(std::max(window->height, 1)));
            map(*window);
        }
    }
}

void WindowHost::setIcon(::Window xid) {
    const auto& icon = frameIcon();
    // As format 32 data the icon is read as an array of longs, so the elements of frameIcon() have
    // to be of that size, and size() counts elements, not bytes.
    XChangeProperty(display, xid, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

}  // namespace ui
