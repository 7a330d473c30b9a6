// The X11 host's side of the event loop: X events to the frame's hooks, the dialog manager and
// the painter.
#include "ui/Frame.h"
#include "ui/Scheme.h"
#include "ui/x11/CairoCanvas.h"
#include "ui/x11/ControlPainter.h"
#include "ui/x11/Drawing.h"
#include "ui/x11/Keys.h"
#include "ui/x11/X11Host.h"

#include <cairo-xlib.h>

namespace ui::x11 {

void X11Host::dispatch(XEvent& event) {
    NativeWindow* window = find(event.xany.window);
    if (window == nullptr || window->destroyed) {
        return;
    }
    Frame* owner = target();
    switch (event.type) {
        case Expose:
            if (event.xexpose.count == 0) {
                paint(*window);
            }
            break;
        case KeyPress:
            apply(dialog_.keyPress(translateKeyPress(event.xkey),
                                   owner != nullptr ? owner->escapeCommand() : 0));
            break;
        case KeyRelease:
            apply(dialog_.keyRelease(translateKeyRelease(event.xkey)));
            break;
        case ButtonPress:
        case ButtonRelease:
        case MotionNotify:
            apply(dialog_.pointer(*window, translatePointer(event)));
            break;
        case ClientMessage:
            if (window == frameWindow_ && event.xclient.message_type == wmProtocols_ &&
                static_cast<Atom>(event.xclient.data.l[0]) == wmDeleteWindow_) {
                closeBox();
            }
            break;
        case DestroyNotify:
            // Destroyed from outside the toolkit (another client killed it).
            if (window == frameWindow_) {
                destroyAll();
                if (owner != nullptr) {
                    owner->attach();
                    owner->onDestroy();
                }
            }
            break;
        default:
            break;
    }
}

void X11Host::closeBox() {
    // Nothing of the frame is asked; the window goes and the frame hears of it afterwards.
    if (Frame* owner = target()) {
        owner->attach();
    }
    destroyAll();
    if (Frame* owner = target()) {
        owner->onDestroy();
    }
}

void X11Host::apply(const Reaction& reaction) {
    if (reaction.caretTarget != nullptr) {
        reaction.caretTarget->content.moveCaretTo(
            editOffsetAt(*reaction.caretTarget, reaction.caretX));
    }
    if (reaction.textChanged != nullptr) {
        showText(*reaction.textChanged);
    }
    for (WindowState* window : reaction.repaint) {
        invalidate(*window);
    }
    if (reaction.command) {
        if (Frame* owner = target()) {
            owner->attach();
            owner->onCommand(reaction.command->code, reaction.command->id);
        }
    }
}

void X11Host::paint(NativeWindow& window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window.xid, &attributes) ||
        attributes.map_state != IsViewable) {
        return;
    }
    cairo_surface_t* surface = cairo_xlib_surface_create(display_, window.xid, attributes.visual,
                                                         attributes.width, attributes.height);
    cairo_t* cr = cairo_create(surface);
    // Drawn off screen first, so that the window never shows half a picture.
    cairo_push_group(cr);
    if (window.kind == WindowKind::Frame) {
        setColour(cr, kButtonFace);
        cairo_paint(cr);
        if (Frame* owner = target()) {
            owner->attach();
            const Rect client{0, 0, attributes.width, attributes.height};
            CairoCanvas canvas(cr);
            owner->handlePaint(canvas, PaintInfo{client}, client);
        }
    } else {
        paintControl(window, cr, dialog_.focused() == &window);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
}

}  // namespace ui::x11
