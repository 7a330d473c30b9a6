// The window toolkit's base: a Component is one window of a Frame (ui/Frame.h), the frame's own
// or one of its controls (ui/Controls.h), shown by the host of the build (ui/Host.h).
//
// What the toolkit implements: windows that look like classic desktop controls; the dialog
// manager's keyboard handling (Tab and Shift+Tab among tab stops, Enter for the default button,
// Escape for the frame's escape command, Space and button mnemonics); the close box. What it does
// not: menus, scrolling, selection or clipboard in edit fields, resizable frames.
//
// Concurrency: every window of a Frame (the frame and its controls) belongs to the frame's own
// thread, and the handlers (onCreate, onDestroy, onPaint, onCommand) run there. Any thread may
// call the components' operations: called from another thread, an operation is carried out on
// the frame's thread and the caller waits for it, as for windows of another thread on the
// desktop this design comes from; called from the frame's thread (from a handler), it runs at
// once. An operation on a window that has gone, or on a frame whose thread has ended, does
// nothing. A handler must not wait for another thread that is itself waiting for an operation
// on this frame.
#ifndef FENWIX_UI_COMPONENT_H
#define FENWIX_UI_COMPONENT_H

#include "fenwix.h"
#include "ui/Font.h"
#include "ui/WindowState.h"

#include <atomic>
#include <functional>
#include <string>

namespace ui {

class Frame;
class Host;

// A window handle: null when the window could not be created.
using WindowHandle = WindowState*;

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

}  // namespace ui

#endif
