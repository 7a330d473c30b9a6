// The connection to the X display that the library's windows and measurements use. Only the
// window system's host and the screen measurements include this header.
//
// Every connection the library makes goes through openDisplay, which prepares Xlib for use by
// several threads before the first connection and replaces Xlib's default error handler (which
// ends the process) with one that ignores the error: a request on a window that has just gone,
// or focus given to a window a window manager has not mapped yet, must not end the game.
#ifndef FENWIX_PLATFORM_DISPLAY_H
#define FENWIX_PLATFORM_DISPLAY_H

#include <X11/Xlib.h>

namespace platform {

// A new connection to the display named by DISPLAY; null when there is none or it cannot be
// opened. The caller closes it with XCloseDisplay.
Display* openDisplay();

}  // namespace platform

#endif
