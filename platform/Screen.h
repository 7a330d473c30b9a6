// The X display that the library's windows and measurements use.
//
// Every connection the library makes goes through openDisplay, which prepares Xlib for use by
// several threads before the first connection and replaces Xlib's default error handler (which
// ends the process) with one that ignores the error: a request on a window that has just gone,
// or focus given to a window a window manager has not mapped yet, must not end the game.
#ifndef FENWIX_PLATFORM_SCREEN_H
#define FENWIX_PLATFORM_SCREEN_H

#include <X11/Xlib.h>

namespace platform {

// A new connection to the display named by DISPLAY; null when there is none or it cannot be
// opened. The caller closes it with XCloseDisplay.
Display* openDisplay();
// The default screen of the X display in pixels; false when no display can be opened.
bool screenSize(int* width, int* height);
// Logical pixels per inch of the default screen, horizontally and vertically: the Xft.dpi
// resource when the desktop sets one, else the screen's size in pixels over its size in
// millimetres; 96 for both when no display can be opened.
void screenDpi(double* horizontal, double* vertical);

}  // namespace platform

#endif
