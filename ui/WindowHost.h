// The X side of one Frame: its display connection, its windows, the queue through which other
// threads have operations carried out on the frame's thread, and the event loop.
//
// Only the frame's thread touches the display and the windows. Other threads reach them through
// call, which queues the operation, wakes the loop and waits; once the loop has ended, call runs
// nothing and returns at once.
#ifndef FENWIX_UI_WINDOW_HOST_H
#define FENWIX_UI_WINDOW_HOST_H

#include "ui/Component.h"
#include "ui/Text.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ui {

enum class WindowKind { Frame, Button, Edit, Static, Etched, Animate, StatusPanel };

// A window: what the desktop keeps for a window handle.
class NativeWindow {
public:
    NativeWindow(WindowHost& host, WindowKind kind, int id, int style);
    ~NativeWindow();

    WindowHost& host;
    const WindowKind kind;
    const int id;
    int style;
    ::Window xid = 0;
    // Logical placement: a frame's outer rectangle on the screen, a control's rectangle in the
    // frame's client area.
    int x = 0, y = 0, width = 0, height = 0;
    bool visible = false;
    bool enabled = true;
    bool destroyed = false;
    std::string text;
    FontSpec font{nullptr, false, false};
    // The frame this window belongs to, for the frame's own window; cleared by the frame's
    // destructor so that no message reaches a frame that is going away.
    std::atomic<Frame*> owner{nullptr};

    bool isDefault = false;  // a button drawn as the default one
    bool pressed = false;    // a button held down by the mouse or Space
    std::size_t caret = 0;   // an edit field's caret, in bytes of text
    std::size_t maxLength = 32767;

    // Animation state: the built-in clip, when loaded.
    bool hasClip = false;
    bool playing = false;
    int picture = 0;
    int repeatsLeft = 0;
    std::chrono::steady_clock::time_point nextPicture;

    bool isTabStop() const { return kind == WindowKind::Button || kind == WindowKind::Edit; }
    bool takesInput() const { return visible && enabled && !destroyed; }
    void setFont(Font source);
};

class WindowHost {
public:
    // Opens a connection of the calling thread (the frame's); connected() tells whether it could.
    WindowHost();
    ~WindowHost();

    bool connected() const { return display != nullptr; }

    // Creates the frame's top-level window (class name className, caption title), hidden; null
    // when the window cannot be created.
    NativeWindow* createFrameWindow(Frame& frame, const std::string& className,
                                    const std::string& title);
    // Creates a hidden control of size 0 x 0 on the frame's window; null without it.
    NativeWindow* createControl(WindowKind kind, int id, int style, const std::string& text);

    // Runs operation on the frame's thread and waits for it (see above). False when it did not
    // run because the loop has ended.
    bool call(const std::function<void()>& operation);
    // Wakes the loop so that it looks at its frame's window handle again.
    void wake();
    // One turn of the loop: waits for an event, a queued operation or the next animation picture,
    // and handles what came.
    void runOnce();
    // The loop has ended: queued and later operations are not run.
    void close();

    // Window operations, on the frame's thread.
    void place(NativeWindow& window);
    // Shows or hides the window; a frame that is shown is activated too.
    void show(NativeWindow& window, bool visible);
    void invalidate(NativeWindow& window);
    // The window's text changed: redrawn, and published as its name.
    void showText(NativeWindow& window);
    void activate(NativeWindow& frameWindow);
    void minimise(NativeWindow& frameWindow);
    void screenSize(int* width, int* height) const;
    void setDefaultButton(NativeWindow* button);
    void focus(NativeWindow* window);
    void destroyAll();

private:
    bool onWindowThread() const { return std::this_thread::get_id() == windowThread; }
    NativeWindow* find(::Window xid) const;
    // The frame whose window procedure gets the frame window's messages: null once the frame has
    // let go of its window, and the messages then get only the default handling.
    Frame* target() const;
    void dispatch(XEvent& event);
    void paint(NativeWindow& window);
    void keyPress(XKeyEvent& event);
    void keyRelease(XKeyEvent& event);
    void buttonEvent(XButtonEvent& event, int type);
    void editKey(NativeWindow& edit, KeySym key, const std::string& typed);
    void click(NativeWindow& button);
    void sendCommand(unsigned long command);
    void moveFocus(bool backwards);
    void advanceAnimations();
    int msUntilNextPicture() const;
    void placeStatusBars();
    // Maps the window when it is visible and not empty, unmaps it otherwise.
    void map(NativeWindow& window);
    void setIcon(::Window xid);

    Display* display = nullptr;
    Atom wmProtocols = 0, wmDeleteWindow = 0;
    const std::thread::id windowThread;
    Frame* frame = nullptr;
    NativeWindow* frameWindow = nullptr;
    // Every window of the frame in creation order, which is also the tab order.
    std::vector<std::unique_ptr<NativeWindow>> windows;
    NativeWindow* focused = nullptr;
    NativeWindow* mouseCapture = nullptr;

    struct Task {
        const std::function<void()>* operation;
        bool finished = false;
        bool ran = false;
    };
    std::mutex queueLock;
    std::condition_variable taskFinished;
    std::deque<Task*> queue;
    bool closed = false;
    int wakeFd = -1;
};

}  // namespace ui

#endif
