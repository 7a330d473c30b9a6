// The X11 host's record of a window: the toolkit's state of it and the X window that shows it.
// Used on the frame's thread only, like the state it extends.
#ifndef FENWIX_UI_X11_NATIVE_WINDOW_H
#define FENWIX_UI_X11_NATIVE_WINDOW_H

#include "ui/WindowState.h"

#include <X11/Xlib.h>

namespace ui::x11 {

struct NativeWindow final : WindowState {
    NativeWindow(WindowKind kind, int id, int style, ::Window xid)
        : WindowState(kind, id, style), xid(xid) {}

    const ::Window xid;
};

// The X window of a toolkit window handle of this host; 0 for null.
inline ::Window windowId(const WindowState* window) {
    return window != nullptr ? static_cast<const NativeWindow*>(window)->xid : 0;
}

}  // namespace ui::x11

#endif
