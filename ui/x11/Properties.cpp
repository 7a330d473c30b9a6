/*
 * Writes a frame's properties on its X window and asks for activation. Apart from activateFrame,
 * these functions only store values for a window manager to read and act on. Each property write
 * replaces the former value, so a title or placement can be set again at any time.
 */
#include "ui/x11/Properties.h"

#include "ui/Text.h"
#include "ui/x11/Icon.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace ui::x11 {

void describeFrameWindow(Display* display, ::Window xid, const std::string& className,
                         Atom deleteWindow) {
    // XClassHint takes non-const pointers, hence the copy. It serves as both instance and class
    // name.
    std::string name = className;
    XClassHint classHint{name.data(), name.data()};
    XSetClassHint(display, xid, &classHint);
    XSetWMProtocols(display, xid, &deleteWindow, 1);
    // Xlib reads format 32 data as an array of longs, even where a long has 64 bits, so every
    // field is a long and the count passed below is 5 items, not bytes.
    struct {
        unsigned long flags, functions, decorations;
        long inputMode;
        unsigned long status;
    } motifHints{1 | 2, 4 | 8 | 32, 2 | 8 | 16 | 32, 0, 0};
    const Atom motif = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, xid, motif, motif, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&motifHints), 5);
    const auto& icon = frameIcon();
    XChangeProperty(display, xid, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                    static_cast<int>(icon.size()));
}

void setFrameTitle(Display* display, ::Window xid, const std::string& title) {
    XStoreName(display, xid, title.c_str());
    const std::string utf8 = toUtf8(title);
    XChangeProperty(display, xid, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(utf8.data()),
                    static_cast<int>(utf8.size()));
}

void setFixedPlacement(Display* display, ::Window xid, int x, int y, int width, int height) {
    XSizeHints hints{};
    hints.flags = USPosition | PMinSize | PMaxSize | PWinGravity;
    hints.x = x;
    hints.y = y;
    // Equal minimum and maximum sizes are what stop resizing. The floor of 1 keeps zero or
    // negative sizes out of the hints.
    hints.min_width = hints.max_width = std::max(width, 1);
    hints.min_height = hints.max_height = std::max(height, 1);
    hints.win_gravity = StaticGravity;
    XSetWMNormalHints(display, xid, &hints);
}

void activateFrame(Display* display, ::Window xid) {
    XRaiseWindow(display, xid);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xid;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;
    event.xclient.data.l[1] = CurrentTime;
    // The request goes to the root window with both substructure masks, which is how it reaches a
    // window manager.
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XWindowAttributes attributes;
    // Focusing a window that is not viewable is an X error, so the map state is checked first.
    if (XGetWindowAttributes(display, xid, &attributes) && attributes.map_state == IsViewable) {
        XSetInputFocus(display, xid, RevertToParent, CurrentTime);
    }
}

}  // namespace ui::x11
