// The X11 host of one Frame: its own display connection, its X windows, the task queue through
// which other threads reach it, and the event loop (poll on the connection and the queue's wake
// counter). Keys and clicks are turned into the toolkit's events and handed to the
// DialogManager, whose answer it carries out; controls and the frame's background are drawn with
// cairo and pango, off screen first.
//
// Only the frame's thread touches the display and the windows (see ui/Host.h for the contract).
// It does not do window-manager-less decorations: the caption and borders are the window
// manager's, counted by the toolkit as frameDecorations() gives them.
#ifndef FENWIX_UI_X11_X11_HOST_H
#define FENWIX_UI_X11_X11_HOST_H

#include "ui/DialogManager.h"
#include "ui/Host.h"
#include "ui/x11/NativeWindow.h"
#include "ui/x11/TaskQueue.h"

#include <X11/Xlib.h>

#include <memory>
#include <thread>
#include <vector>

namespace ui::x11 {

class X11Host final : public Host {
public:
    // Opens a connection of the calling thread (the frame's); connected() tells whether it could.
    X11Host();
    ~X11Host() override;

    bool connected() const override { return display_ != nullptr; }
    WindowState* createFrameWindow(Frame& frame, const std::string& className,
                                   const std::string& title) override;
    WindowState* createControl(WindowKind kind, int id, int style,
                               const std::string& text) override;
    bool call(const std::function<void()>& operation) override;
    void wake() override { tasks_.wake(); }
    void runOnce() override;
    void close() override;

    void place(WindowState& window) override;
    void show(WindowState& window, bool visible) override;
    void invalidate(WindowState& window) override;
    void showText(WindowState& window) override;
    std::string windowText(WindowState& window) override { return window.text(); }
    bool openClip(WindowState& window, int clip, const std::string& moduleFileName) override;
    void fontChanged(WindowState& window) override;
    void activate(WindowState& frameWindow) override;
    void minimise(WindowState& frameWindow) override;
    Size screenSize() const override;
    void setDefaultButton(WindowState* button) override;
    void focus(WindowState* window) override;
    void destroyAll() override;

    TextMetrics textMetrics(const FontSpec& font) override;
    Size textSize(const FontSpec& font, const std::string& text, int wrapWidth) override;

private:
    bool onWindowThread() const { return std::this_thread::get_id() == windowThread_; }
    NativeWindow* find(::Window xid) const;
    // The frame whose hooks get the frame window's messages: null once the frame has let go of
    // its window, and the messages then get only the default handling.
    Frame* target() const;
    void dispatch(XEvent& event);
    void closeBox();
    void paint(NativeWindow& window);
    // Carries out what the dialog manager decided: caret, text, repaints, then the command.
    void apply(const Reaction& reaction);
    void advanceAnimations();
    int msUntilNextPicture() const;
    void placeStatusBars();
    // Maps the window when it is visible and not empty, unmaps it otherwise.
    void map(NativeWindow& window);

    Display* display_ = nullptr;
    Atom wmProtocols_ = 0;
    Atom wmDeleteWindow_ = 0;
    const std::thread::id windowThread_;
    NativeWindow* frameWindow_ = nullptr;
    // Every window of the frame in creation order, which is also the tab order.
    std::vector<std::unique_ptr<NativeWindow>> windows_;
    DialogManager dialog_;
    TaskQueue tasks_;
};

}  // namespace ui::x11

#endif
