/*
 * Translates X key, button and motion events into the toolkit's event types. Both key functions
 * share keyOf, so a press and a release name keys by the same table, but they look the key up
 * differently: a press takes modifiers into account and yields text, a release does neither.
 */
#include "ui/x11/Keys.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>

namespace ui::x11 {

namespace {

Key keyOf(KeySym key) {
    switch (key) {
        case XK_Tab:
        case XK_ISO_Left_Tab:
            return Key::Tab;
        case XK_Return:
        case XK_KP_Enter:
            return Key::Enter;
        case XK_Escape:
            return Key::Escape;
        case XK_space:
            return Key::Space;
        case XK_Left:
        case XK_KP_Left:
            return Key::Left;
        case XK_Right:
        case XK_KP_Right:
            return Key::Right;
        case XK_Home:
        case XK_KP_Home:
            return Key::Home;
        case XK_End:
        case XK_KP_End:
            return Key::End;
        case XK_Delete:
        case XK_KP_Delete:
            return Key::Delete;
        case XK_BackSpace:
            return Key::Backspace;
        // Everything else counts as a character, including keys that type nothing; for those the
        // event's text is empty.
        default:
            return Key::Character;
    }
}

}  // namespace

KeyEvent translateKeyPress(XKeyEvent& event) {
    char typed[32];
    KeySym key = NoSymbol;
    const int length = XLookupString(&event, typed, sizeof typed, &key, nullptr);
    KeyEvent translated;
    translated.key = keyOf(key);
    // XLookupString adds no terminator, so exactly the returned number of bytes is copied.
    translated.text.assign(typed, static_cast<std::size_t>(std::max(length, 0)));
    // Shift+Tab arrives as its own key on most keyboard maps.
    translated.shift = key == XK_ISO_Left_Tab || (event.state & ShiftMask) != 0;
    // Control also affects the text: Ctrl+A arrives as Key::Character with the single byte 0x01.
    translated.control = (event.state & ControlMask) != 0;
    return translated;
}

KeyEvent translateKeyRelease(XKeyEvent& event) {
    KeyEvent translated;
    // Index 0 is the key's unshifted symbol, so Shift+Tab is released as plain Tab, with shift
    // taken from the event state.
    translated.key = keyOf(XLookupKeysym(&event, 0));
    translated.shift = (event.state & ShiftMask) != 0;
    translated.control = (event.state & ControlMask) != 0;
    return translated;
}

PointerEvent translatePointer(const XEvent& event) {
    PointerEvent translated;
    switch (event.type) {
        case ButtonPress:
            translated.action = PointerAction::Press;
            break;
        case ButtonRelease:
            translated.action = PointerAction::Release;
            break;
        default:
            translated.action = PointerAction::Motion;
            break;
    }
    // Motion events have their own structure without a button number, so primary keeps its initial
    // value for them.
    if (event.type == MotionNotify) {
        translated.x = event.xmotion.x;
        translated.y = event.xmotion.y;
    } else {
        translated.primary = event.xbutton.button == Button1;
        translated.x = event.xbutton.x;
        translated.y = event.xbutton.y;
    }
    return translated;
}

}  // namespace ui::x11
