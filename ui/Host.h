// The seam between the toolkit and a window system: one Host per frame, made on the frame's
// thread by makeHost(), owns that frame's native windows and its event loop.
//
// What a host implements: a top-level window for the frame and child windows for its controls
// (hidden and of size 0 x 0 when made), placing, showing, drawing again, text, activation and the
// keyboard focus mark, the frame's caption and icon, the queue through which other threads have
// operations carried out on the frame's thread, the loop that waits for native events and turns
// keys and clicks into the toolkit's own events for the DialogManager (whose rules every host
// follows, by calling it or through a system dialog manager that keeps the same rules), drawing the
// controls in the button-face scheme or showing them natively, and text measurement in the fonts it
// realises. What it does not do: decide what a key means (the DialogManager does), keep the text of
// an edit field (the EditModel does), or call a frame's handlers other than through Frame's hooks.
//
// Threads: every operation but call and wake runs on the frame's thread. call runs an operation
// there and waits; once the loop has ended (close), call runs nothing and returns at once.
//
// The hosts: ui/x11/ draws every control itself with cairo and follows the DialogManager; ui/win32/
// makes the system's own controls and leaves Tab, Enter and Escape to the system's dialog manager,
// painting frames with GDI through a Canvas of its own.
#ifndef FENWIX_UI_HOST_H
#define FENWIX_UI_HOST_H

#include "ui/Font.h"
#include "ui/WindowState.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {

class Frame;

class Host {
public:
    virtual ~Host() = default;

    // False when there is no window system to talk to (no display): no window can be made.
    virtual bool connected() const = 0;

    // The frame's top-level window (class name className, caption title), hidden; null when the
    // window cannot be made. The frame's window is the first the host keeps.
    virtual WindowState* createFrameWindow(Frame& frame, const std::string& className,
                                           const std::string& title) = 0;
    // A hidden control of size 0 x 0 on the frame's window; null without it.
    virtual WindowState* createControl(WindowKind kind, int id, int style,
                                       const std::string& text) = 0;

    // Runs operation on the frame's thread and waits for it; at once when already there. False
    // when it did not run because the loop has ended.
    virtual bool call(const std::function<void()>& operation) = 0;
    // Wakes the loop so that it looks at its frame's window handle again.
    virtual void wake() = 0;
    // One turn of the loop: waits for an event, a queued operation or the next animation
    // picture, and handles what came.
    virtual void runOnce() = 0;
    // The loop has ended: queued and later operations are not run, the windows go.
    virtual void close() = 0;

    // The window's placement changed (x, y, width, height of its state). Placing neither shows,
    // hides nor activates.
    virtual void place(WindowState& window) = 0;
    // Shows or hides the window; a frame that is shown is activated too.
    virtual void show(WindowState& window, bool visible) = 0;
    // The window's state changed (enabled, pressed, default, focus mark, an edit field's length
    // limit, an animation started or stopped):
    // it is shown again as its state now says, the whole of it. A host
    // with native controls brings them in line with the state here.
    virtual void invalidate(WindowState& window) = 0;
    // The window's text changed: shown again, and published as its name (a password field's
    // never is).
    virtual void showText(WindowState& window) = 0;
    // The window's text as it stands now (a native edit field keeps what was typed itself).
    virtual std::string windowText(WindowState& window) = 0;
    // Opens clip number clip of the module named moduleFileName in an animation window; false
    // when there is no such clip, and the window then stays empty.
    virtual bool openClip(WindowState& window, int clip, const std::string& moduleFileName) = 0;
    // The window's font changed; it is drawn with it from its next paint on.
    virtual void fontChanged(WindowState& window) = 0;
    // Raises and activates the frame's window.
    virtual void activate(WindowState& frameWindow) = 0;
    virtual void minimise(WindowState& frameWindow) = 0;
    // The screen's size in pixels.
    virtual Size screenSize() const = 0;
    virtual void setDefaultButton(WindowState* button) = 0;
    // Gives the keyboard focus among the frame's controls to window.
    virtual void focus(WindowState* window) = 0;
    // Destroys the frame's window and with it every control.
    virtual void destroyAll() = 0;

    // Measurement in the host's realisation of a font.
    virtual TextMetrics textMetrics(const FontSpec& font) = 0;
    // text (8-bit) set in font, wrapped at word boundaries within wrapWidth pixels (0 or less:
    // one line).
    virtual Size textSize(const FontSpec& font, const std::string& text, int wrapWidth) = 0;
};

// The host of this build, for the calling thread (which becomes the frame's thread).
std::unique_ptr<Host> makeHost();

}  // namespace ui

#endif
