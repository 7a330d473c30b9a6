// The toolkit's top-level window: a Frame owns a thread, a host (ui/Host.h) with its event loop,
// and the windows of the controls placed on it (ui/Controls.h); what it draws itself it paints on
// a Canvas in onPaint.
//
// Without a display (on Linux: no DISPLAY, or it cannot be opened; Windows always has its
// desktop) a Frame has no window, its operations do nothing, and nothing waits for a window that
// never comes.
#ifndef FENWIX_UI_FRAME_H
#define FENWIX_UI_FRAME_H

#include "core/Thread.h"
#include "core/Vector.h"
#include "fenwix.h"
#include "ui/Canvas.h"
#include "ui/Component.h"
#include "ui/Font.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class Host;
class Image;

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
