// The keyboard and pointer rules of a frame's controls: the focus and its order (creation order,
// over visible and enabled buttons and edit fields), Tab and Shift+Tab, Enter (a focused button
// presses itself, anywhere else the default button's command 1, nothing without one), Escape
// (the frame's escape command, if it has one), button mnemonics, Space and pointer clicks on
// buttons, and typing into the focused edit field through its edit model.
//
// It works on the toolkit's own events and window states only, and answers with what should
// happen: windows to draw again, a field whose text changed, a caret to place and a command for
// the frame. The host carries that out; the manager draws nothing and calls no handler. Used on
// the frame's thread only. It does not do menus, default-button moves on focus, or the arrow-key
// moves among radio buttons of the desktop's dialogs.
#ifndef FENWIX_UI_DIALOG_MANAGER_H
#define FENWIX_UI_DIALOG_MANAGER_H

#include "ui/Event.h"
#include "ui/WindowState.h"

#include <optional>
#include <vector>

namespace ui {

// What the frame's onCommand gets: code 0 for a click, 1 for Enter on the default button.
struct Command {
    int code = 0;
    int id = 0;

    bool operator==(const Command& other) const { return code == other.code && id == other.id; }
};

struct Reaction {
    // Windows to draw again, each once, in the order they changed.
    std::vector<WindowState*> repaint;
    // An edit field whose text or caret changed: shown again and its text published.
    WindowState* textChanged = nullptr;
    // An edit field clicked: its caret goes to the character nearest caretX (its own
    // coordinates), which only the host can measure.
    WindowState* caretTarget = nullptr;
    int caretX = 0;
    // Sent to the frame after the rest.
    std::optional<Command> command;

    void addRepaint(WindowState* window);
    void merge(const Reaction& later);
};

class DialogManager {
public:
    // Adds a window after those there, which is also its place in the tab order. The window
    // stays the caller's and must outlive the manager or reset().
    void add(WindowState& window) { windows_.push_back(&window); }
    // Forgets the focus and the pointer capture (the windows have gone).
    void reset() { focused_ = capture_ = nullptr; }

    WindowState* focused() const { return focused_; }

    // Gives the focus to window (null: to none); the focus mark moves, a pressed button pops up.
    Reaction focus(WindowState* window);
    // Makes button the only default button.
    Reaction setDefaultButton(WindowState* button);

    // escapeCommand: the id Escape clicks, 0 for none.
    Reaction keyPress(const KeyEvent& event, int escapeCommand);
    Reaction keyRelease(const KeyEvent& event);
    Reaction pointer(WindowState& target, const PointerEvent& event);

private:
    WindowState* frameWindow() const;
    bool frameTakesInput() const;
    Reaction moveFocus(bool backwards);
    Reaction mnemonic(char typed);

    std::vector<WindowState*> windows_;
    WindowState* focused_ = nullptr;
    WindowState* capture_ = nullptr;
};

}  // namespace ui

#endif
