// The Win32 host of one Frame: the frame's window of a class of its own, the system's controls on
// it ("button", "edit", "static", "SysAnimate32", the status window), a message-only window
// through which other threads have operations carried out on the frame's thread (SendMessage,
// so the caller waits and the system releases it should the thread end), and the message loop,
// which leaves Tab, Enter and Escape to the system's dialog manager (IsDialogMessage).
//
// Only the frame's thread touches the windows (see ui/Host.h for the contract); measuring text
// uses a screen context and may run on any thread. It does not draw controls itself: their look
// is the system's.
#ifndef FENWIX_UI_WIN32_WIN32_HOST_H
#define FENWIX_UI_WIN32_WIN32_HOST_H

#include "ui/Host.h"
#include "ui/win32/NativeWindow.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

namespace ui::win32 {

class Win32Host final : public Host {
public:
    // Makes the message-only window of the calling thread (the frame's); connected() tells
    // whether it could.
    Win32Host();
    ~Win32Host() override;

    bool connected() const override { return callWindow_.load() != nullptr; }
    WindowState* createFrameWindow(Frame& frame, const std::string& className,
                                   const std::string& title) override;
    WindowState* createControl(WindowKind kind, int id, int style,
                               const std::string& text) override;
    bool call(const std::function<void()>& operation) override;
    void wake() override;
    void runOnce() override;
    void close() override;

    void place(WindowState& window) override;
    void show(WindowState& window, bool visible) override;
    void invalidate(WindowState& window) override;
    void showText(WindowState& window) override;
    std::string windowText(WindowState& window) override;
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

    // The window procedures of every frame window and of the message-only windows.
    static LRESULT CALLBACK frameProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    static LRESULT CALLBACK callProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l);

private:
    // The message that carries a Call to the message-only window.
    static constexpr UINT kRunCall = WM_APP + 1;
    // One operation sent from another thread, and whether it ran.
    struct Call {
        const std::function<void()>* operation;
        bool ran;
    };

    // The frame whose hooks get the frame window's messages: null once the frame has let go of
    // its window, and the messages then get only the default handling.
    Frame* target() const;
    LRESULT frameMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l);
    // Enter or Escape, as the system's dialog manager reports them.
    void command(WPARAM w, Frame& owner);
    // The frame's window went without destroyAll (its close box): every window is marked gone.
    void markDestroyed();
    void freeFonts();

    const DWORD thread_;
    std::atomic<HWND> callWindow_{nullptr};
    std::atomic<bool> closed_{false};
    NativeWindow* frameWindow_ = nullptr;
    HINSTANCE module_ = nullptr;
    // Every window of the frame in creation order, which is also the system's tab order.
    std::vector<std::unique_ptr<NativeWindow>> windows_;
};

}  // namespace ui::win32

#endif
