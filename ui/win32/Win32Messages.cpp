// The Win32 host's window procedures: the frame window's messages to the frame's hooks, and the
// operations other threads send to the message-only window.
#include "ui/Frame.h"
#include "ui/win32/GdiCanvas.h"
#include "ui/win32/Win32Host.h"

namespace ui::win32 {

namespace {

// The command identifiers the system's dialog manager sends for Enter and Escape.
constexpr WPARAM kEnterCommand = IDOK;
constexpr WPARAM kEscapeCommand = IDCANCEL;

}  // namespace

LRESULT CALLBACK Win32Host::callProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == kRunCall) {
        auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        auto* request = reinterpret_cast<Call*>(l);
        if (host != nullptr && !host->closed_.load()) {
            (*request->operation)();
            request->ran = true;
        }
        return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

LRESULT CALLBACK Win32Host::frameProcedure(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto* host = reinterpret_cast<Win32Host*>(GetWindowLongPtrA(hwnd, 0));
    if (host == nullptr || host->frameWindow_ == nullptr || host->frameWindow_->hwnd != hwnd) {
        return DefWindowProcA(hwnd, message, w, l);
    }
    return host->frameMessage(hwnd, message, w, l);
}

LRESULT Win32Host::frameMessage(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        // Gone without destroyAll: the close box, or another program destroyed it.
        if (!frameWindow_->destroyed) {
            markDestroyed();
            if (Frame* owner = target()) {
                owner->attach();
                owner->onDestroy();
            }
        }
        return 0;
    }
    if (message == WM_SIZE) {
        // Status windows place themselves along the bottom when told the frame's size changed.
        for (auto& window : windows_) {
            if (window->kind == WindowKind::StatusPanel && !window->destroyed) {
                SendMessageA(window->hwnd, WM_SIZE, 0, 0);
            }
        }
    }
    Frame* owner = target();
    if (owner == nullptr) {
        return DefWindowProcA(hwnd, message, w, l);
    }
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(hwnd, &paint);
            RECT client;
            if (dc != nullptr && GetClientRect(hwnd, &client)) {
                owner->attach();
                const Rect area{client.left, client.top, client.right, client.bottom};
                GdiCanvas canvas(dc);
                owner->handlePaint(canvas, PaintInfo{area}, area);
            }
            EndPaint(hwnd, &paint);
            return 0;
        }
        case WM_COMMAND:
            owner->attach();
            if (w == kEnterCommand || w == kEscapeCommand) {
                command(w, *owner);
                return 0;
            }
            if (owner->onCommand(HIWORD(w), LOWORD(w))) {
                return 0;
            }
            return DefWindowProcA(hwnd, message, w, l);
        default:
            return DefWindowProcA(hwnd, message, w, l);
    }
}

void Win32Host::command(WPARAM w, Frame& owner) {
    if (w == kEnterCommand) {
        // Enter away from a button: the default button's command, with code 1.
        for (auto& window : windows_) {
            if (window->kind == WindowKind::Button && window->isDefault && !window->destroyed) {
                owner.onCommand(1, window->id);
                return;
            }
        }
        return;
    }
    if (owner.escapeCommand() != 0) {
        owner.onCommand(0, owner.escapeCommand());
    }
}

}  // namespace ui::win32
