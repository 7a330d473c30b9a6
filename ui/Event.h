// The toolkit's own input events: a key or a pointer button as the dialog manager and the edit
// model read them, whatever window system they came from. A host translates its native events
// into these; nothing here names a window-system type.
//
// Plain values: made and read on the frame's thread, copied freely. They do not carry what the
// toolkit does not act on (other mouse buttons' numbers, key repeat, input methods).
#ifndef FENWIX_UI_EVENT_H
#define FENWIX_UI_EVENT_H

#include <string>

namespace ui {

// The keys the toolkit acts on; Character stands for any other key, with what it typed (possibly
// nothing, or control characters that no field takes).
enum class Key { Tab, Enter, Escape, Space, Left, Right, Home, End, Delete, Backspace, Character };

struct KeyEvent {
    Key key = Key::Character;
    // The bytes the key typed (8-bit text, " " for Space).
    std::string text;
    bool shift = false;
    bool control = false;
};

enum class PointerAction { Press, Release, Motion };

// A pointer event on one window, in that window's own coordinates.
struct PointerEvent {
    PointerAction action = PointerAction::Press;
    // The primary button (the only one controls answer); false for the others.
    bool primary = true;
    int x = 0;
    int y = 0;
};

}  // namespace ui

#endif
