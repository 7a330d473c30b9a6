// The Win32 host's record of a window: the toolkit's state of it and the system window that shows
// it. Used on the frame's thread only, like the state it extends.
#ifndef FENWIX_UI_WIN32_NATIVE_WINDOW_H
#define FENWIX_UI_WIN32_NATIVE_WINDOW_H

#include "ui/WindowState.h"

#include <windows.h>

#include <chrono>

namespace ui::win32 {

struct NativeWindow final : WindowState {
    NativeWindow(WindowKind kind, int id, int style, HWND hwnd)
        : WindowState(kind, id, style), hwnd(hwnd) {}

    const HWND hwnd;
    // The font this window was given, when the host created it (stock fonts are not kept); freed
    // once the window has another or is gone.
    HFONT ownFont = nullptr;
    // An animation the control is playing, and the play request it started from.
    bool animating = false;
    std::chrono::steady_clock::time_point playedFrom;
};

// The system window of a toolkit window handle of this host; null for null.
inline HWND windowHandle(const WindowState* window) {
    return window != nullptr ? static_cast<const NativeWindow*>(window)->hwnd : nullptr;
}

}  // namespace ui::win32

#endif
