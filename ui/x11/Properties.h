// What the X11 host tells the window manager about a frame's window: its class, the close box
// protocol, the decorations and functions it allows, its icon, its names and its fixed size and
// position. On the frame's thread, with its connection.
#ifndef FENWIX_UI_X11_PROPERTIES_H
#define FENWIX_UI_X11_PROPERTIES_H

#include <X11/Xlib.h>

#include <string>

namespace ui::x11 {

// Class, close-box protocol, decorations (caption, system menu, minimise box: moved, minimised
// and closed, neither resized nor maximised) and icon of a new frame window.
void describeFrameWindow(Display* display, ::Window xid, const std::string& className,
                         Atom deleteWindow);
// The frame's caption: the 8-bit name and its UTF-8 twin.
void setFrameTitle(Display* display, ::Window xid, const std::string& title);
// The client area at x, y of width x height, not resizable; the position names the client area
// wherever a window manager puts its decorations.
void setFixedPlacement(Display* display, ::Window xid, int x, int y, int width, int height);
// Asks the window manager to activate the frame; without one the focus is set directly, which
// only works once the window is mapped.
void activateFrame(Display* display, ::Window xid);

}  // namespace ui::x11

#endif
