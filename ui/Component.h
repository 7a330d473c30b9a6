// The window toolkit: a top-level Frame that owns a thread, a host (ui/Host.h) with its event
// loop, and the controls placed on it (Button, TextField, Label, Box, Animation, StatusBar).
//
// What it implements: windows that look like classic desktop controls, shown by the host of the
// build (ui/Host.h); the dialog manager's keyboard handling (Tab and Shift+Tab among tab stops,
// Enter for the default button, Escape for the frame's escape command, Space and button
// mnemonics); the close box. What it does not: menus, scrolling, selection or clipboard in edit
// fields, resizable frames.
//
// Concurrency: every window of a Frame (the frame and its controls) belongs to the frame's own
// thread, and the handlers (onCreate, onDestroy, onPaint, onCommand) run there. Any thread may
// call the components' operations: called from another thread, an operation is carried out on
// the frame's thread and the caller waits for it, as for windows of another thread on the
// desktop this design comes from; called from the frame's thread (from a handler), it runs at
// once. An operation on a window that has gone, or on a frame whose thread has ended, does
// nothing. A handler must not wait for another thread that is itself waiting for an operation
// on this frame.
//
// Without a display (on Linux: no DISPLAY, or it cannot be opened; Windows always has its
// desktop) a Frame has no window, its operations do nothing, and nothing waits for a window that
// never comes.
#ifndef FENWIX_UI_COMPONENT_H
#define FENWIX_UI_COMPONENT_H

#include "core/Thread.h"
#include "core/Vector.h"
#include "fenwix.h"
#include "ui/Canvas.h"
#include "ui/Font.h"
#include "ui/Styles.h"
#include "ui/WindowState.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class Frame;
class Host;

// A window handle: null when the window could not be created.
using WindowHandle = WindowState*;

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What a paint is for: the part of the window that needs drawing (the whole client area here).
struct PaintInfo {
    Rect dirty;
};

// The frame's decorations as the layout arithmetic counts them: the fixed-frame border on each
// side and the caption above the client area.
struct FrameDecorations {
    int borderWidth = 0;
    int borderHeight = 0;
    int captionHeight = 0;

    // What the decorations add to the client area's size.
    int addedWidth() const { return 2 * borderWidth; }
    int addedHeight() const { return 2 * borderHeight + captionHeight; }
};

// The host's decorations: the system's metrics on Windows; on X, where a window manager draws
// whatever it likes, the classic 3-pixel border and 19-pixel caption.
FrameDecorations frameDecorations();

// A window of the toolkit. Destroying a component does not destroy its window, which goes away
// with its frame's window.
class Component {
public:
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Places the window at x, y (a frame: its outer rectangle on the screen, a control: within the
    // frame's client area) with this outer size. Visibility does not change.
    virtual void setBounds(int x, int y, int width, int height);
    // Has the whole window drawn again.
    virtual void repaint();
    virtual void setVisible(bool visible);
    // A disabled window is drawn greyed and ignores input.
    virtual void setEnabled(bool enabled);
    virtual void setText(std::string text);
    // At most 499 characters of the window's text; empty without a window.
    virtual std::string getText();
    // Null selects the default GUI font. The font is copied: the caller keeps and frees its own.
    // The window is not redrawn.
    virtual void setFont(Font font);
    // Activates the frame and brings it to the foreground; the keyboard focus stays where it is.
    virtual void requestFocus();

    // Width in pixels of the window's text in the system font (not the one set with setFont),
    // minus the number of its characters; 0 for an empty text.
    int textWidth();

    WindowHandle handle() const { return window_.load(); }
    int getId() const { return id_; }
    // The module the window is registered under (null: the program's or the toolkit's own).
    HINSTANCE module() const { return module_; }

protected:
    // A control of frame, without its window yet.
    Component(Frame* frame, int id);
    // A frame's own part.
    Component(HINSTANCE module, int id);
    ~Component() = default;

    // Creates this control's window on the frame's thread: hidden, at 0, 0, of size 0 x 0; null
    // when the frame has no window.
    WindowHandle createWindow(WindowKind kind, int style, const std::string& text);
    // The frame whose thread this component's window belongs to (for a frame, itself).
    Frame* hostFrame();

    // Runs operation with the window on the frame's thread (at once when already there) and
    // waits for it; nothing happens when there is no window, it has gone, or the frame's thread
    // has ended.
    void withWindow(const std::function<void(Host&, WindowState&)>& operation);

    Frame* frame_;
    int id_;
    std::atomic<WindowHandle> window_;
    HINSTANCE module_;

    friend class Frame;
};

// A push button. Clicking it, or Space while it has the focus, gives its frame
// onCommand(0, id).
class Button final : public Component {
public:
    Button(Frame* frame, int id, std::string text);
    // Makes this the frame's default button (drawn with a heavier frame; Enter presses it) and
    // the previous default a plain button again.
    virtual void setDefault();
};

// A single-line edit field with a sunken border.
class TextField final : public Component {
public:
    // style: extra bits, ES_PASSWORD, ES_READONLY, ES_NUMBER.
    TextField(Frame* frame, int id, int style);
    // Gives the keyboard focus to the field.
    void requestFocus() override;
    // At most n characters can be typed; text set with setText is not cut.
    virtual void setMaxLength(int n);
};

// Static text, wrapped at word boundaries within its width; '&' marks a mnemonic unless
// SS_NOPREFIX.
class Label final : public Component {
public:
    // style: extra bits, SS_CENTER, SS_RIGHT, SS_NOPREFIX.
    Label(Frame* frame, int id, int style, std::string text);
};

// An etched rectangle; 2 pixels high it is a separating line.
class Box final : public Component {
public:
    Box(Frame* frame, int id);
};

// A short looping picture: a clip of a module's resources, opened by the host (the X11 host draws
// clip 150 of "shell32.dll" itself, the Win32 host asks the system's shell32). A clip that cannot
// be opened leaves the control empty.
class Animation final : public Component {
public:
    Animation(Frame* frame, int id, int clip, std::string moduleFileName);
    // From the first picture to the last, repeat times; -1: for ever.
    virtual void play(int repeat);
    virtual void stop();
};

// A sunken text panel along the bottom of the frame that places itself.
class StatusBar final : public Component {
public:
    StatusBar(Frame* frame, int id, std::string text);
    // Does nothing: the bar always spans the bottom of the frame.
    void setBounds(int x, int y, int width, int height) override;
};

class Image;

// A top-level window with a caption, a system menu and a minimise box (not resizable), running on
// a thread of its own. The constructor returns once the window exists, hidden and of size 0 x 0,
// or once creating it failed (handle() is then null); a second Frame with the same class prefix
// and number in one process gets no window. onCreate runs on the window thread at the first
// operation on the window, after the constructor has returned.
class Frame : public Component, public core::Runnable {
public:
    Frame(HINSTANCE module, int number, std::string title, std::string classPrefix);
    // Ends the window thread and waits for it; the window goes with it. Must not be called on the
    // frame's own thread.
    virtual ~Frame();

    // Brings the window to the top, activates it and gives it the keyboard focus.
    void requestFocus() override;
    virtual void toFront();
    // Places the window in the middle of the screen, enlarged by the frame's decorations
    // (frameDecorations(): the border on each side, the caption above).
    virtual void center();

    // Hooks, called on the window thread.
    virtual void onCreate();
    // The window has gone (closed with its close box, or destroyed).
    virtual void onDestroy();
    // After the images have been drawn.
    virtual void onPaint(Canvas& canvas, const PaintInfo& paint, const Rect& client);
    // code 0: a button was clicked (or Escape gave the escape command); 1: Enter pressed the
    // default button. True when handled.
    virtual bool onCommand(int code, int id);

    // The window thread's body.
    void run() override;

protected:
    // A command that Escape gives, as if that button had been clicked; 0 (the default): Escape
    // does nothing. For message windows that treat Escape as an answer.
    void setEscapeCommand(int id) { escapeCommand_ = id; }
    // Ends the window thread and waits for it (the destructor's first steps; later calls do
    // nothing). A subclass whose handlers use its own members calls this first in its
    // destructor, so that no handler runs while those members are being destroyed.
    void closeWindow();
    // Destroys the window as its close box does: onDestroy follows at once. For a handler that
    // closes its own frame.
    void destroyWindow();
    // The client area's size (the outer size less the decorations); empty without a window.
    Rect clientRect();
    // Runs operation on the window thread and waits for it, like the frame's own operations.
    void onWindowThread(const std::function<void()>& operation);
    // Gives the keyboard focus to a control of this frame, as the dialog manager does for a
    // message window's default button.
    void setFocus(Component& control);
    // Measurement in the fonts the host draws with; from any thread once the frame exists (zero
    // sizes without a host).
    TextMetrics textMetrics(Font font);
    void wrappedTextSize(Font font, const std::string& text, int wrapWidth, int* width,
                         int* height);

public:
    // The host's way in, on the window thread: the first message calls onCreate once.
    void attach();
    // The images, then onPaint.
    void handlePaint(Canvas& canvas, const PaintInfo& paint, const Rect& client);
    // The command Escape gives (0: none).
    int escapeCommand() const { return escapeCommand_; }

private:
    friend class Component;
    friend class Image;

    core::Vector* images_;
    bool attached_;
    std::atomic<bool> created_;
    core::Thread* thread_;
    std::string title_;
    std::string classPrefix_;
    int escapeCommand_;
    std::unique_ptr<Host> host_;
};

}  // namespace ui

#endif
