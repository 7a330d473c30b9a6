// X input events turned into the toolkit's own: key presses and releases with the keys the
// toolkit acts on (keypad keys count as their main-keyboard twins) and the text they type, and
// pointer button and motion events. On the frame's thread (XLookupString reads the connection's
// keyboard map).
#ifndef FENWIX_UI_X11_KEYS_H
#define FENWIX_UI_X11_KEYS_H

#include "ui/Event.h"

#include <X11/Xlib.h>

namespace ui::x11 {

KeyEvent translateKeyPress(XKeyEvent& event);
// A release carries the key only (no text): the toolkit acts on the release of Space alone.
KeyEvent translateKeyRelease(XKeyEvent& event);
// For ButtonPress, ButtonRelease and MotionNotify events.
PointerEvent translatePointer(const XEvent& event);

}  // namespace ui::x11

#endif
