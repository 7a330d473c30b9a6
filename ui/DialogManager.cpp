/*
 * Turns key and pointer events into changes of focus, pressed and default marks and edit text, and
 * collects in a Reaction what the host has to do about them. Events are dropped while the frame is
 * missing, destroyed or disabled. Pointer events come with their target window, while keys go to
 * focused_, which clicks, Tab and mnemonics move through focus(). A button press is split over two
 * events: the first sets pressed, and the release clears it and yields the command.
 */
#include "ui/DialogManager.h"

#include "ui/Styles.h"
#include "ui/Text.h"

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

Command clicked(const WindowState& button) {
    return Command{0, button.id};
}

// Accepts null so that callers can pass focused_ without checking it first.
bool isButton(const WindowState* window) {
    return window != nullptr && window->kind == WindowKind::Button;
}

}  // namespace

void Reaction::addRepaint(WindowState* window) {
    if (std::find(repaint.begin(), repaint.end(), window) == repaint.end()) {
        repaint.push_back(window);
    }
}

// Adds a later reaction to this one. Its repaints join the list without duplicates, and its other
// parts replace the ones here only where they are set, so an empty reaction changes nothing.
// caretX is copied only along with its caretTarget, because it is measured in that window.
void Reaction::merge(const Reaction& later) {
    for (WindowState* window : later.repaint) {
        addRepaint(window);
    }
    if (later.textChanged != nullptr) {
        textChanged = later.textChanged;
    }
    if (later.caretTarget != nullptr) {
        caretTarget = later.caretTarget;
        caretX = later.caretX;
    }
    if (later.command) {
        command = later.command;
    }
}

WindowState* DialogManager::frameWindow() const {
    for (WindowState* window : windows_) {
        if (window->kind == WindowKind::Frame) {
            return window;
        }
    }
    return nullptr;
}

bool DialogManager::frameTakesInput() const {
    const WindowState* frame = frameWindow();
    return frame != nullptr && !frame->destroyed && frame->enabled;
}

// Focusing the window that already has the focus gives an empty reaction and leaves its pressed
// mark alone. Otherwise the old window loses its pressed mark, so a Space held down while the
// focus moves away clicks nothing when it is released.
Reaction DialogManager::focus(WindowState* window) {
    Reaction reaction;
    if (window == focused_) {
        return reaction;
    }
    WindowState* previous = focused_;
    focused_ = window;
    if (previous != nullptr) {
        previous->pressed = false;
        reaction.addRepaint(previous);
    }
    if (window != nullptr) {
        reaction.addRepaint(window);
    }
    return reaction;
}

// Clears the mark on the other buttons first, so that the search for Enter in keyPress finds one
// default at most. Null leaves the frame without a default button.
Reaction DialogManager::setDefaultButton(WindowState* button) {
    Reaction reaction;
    for (WindowState* window : windows_) {
        if (isButton(window) && window->isDefault && window != button) {
            window->isDefault = false;
            reaction.addRepaint(window);
        }
    }
    if (button != nullptr) {
        button->isDefault = true;
        reaction.addRepaint(button);
    }
    return reaction;
}

Reaction DialogManager::keyPress(const KeyEvent& event, int escapeCommand) {
    Reaction reaction;
    if (!frameTakesInput()) {
        return reaction;
    }
    // Tab, Enter and Escape are settled here, before the edit field is asked, so a focused field
    // never receives them.
    switch (event.key) {
        case Key::Tab:
            return moveFocus(event.shift);
        case Key::Enter:
            // A focused button is pressed itself; anywhere else Enter is the default button's.
            if (isButton(focused_) && focused_->takesInput()) {
                reaction.command = clicked(*focused_);
            } else {
                for (WindowState* window : windows_) {
                    if (isButton(window) && window->isDefault) {
                        reaction.command = Command{1, window->id};
                        break;
                    }
                }
            }
            return reaction;
        case Key::Escape:
            if (escapeCommand != 0) {
                // Code 0 makes this look to the frame like a click on the button with that id.
                reaction.command = Command{0, escapeCommand};
            }
            return reaction;
        default:
            break;
    }
    // The field keeps even a key it refuses: returning here stops a letter typed into a field from
    // setting off a button's mnemonic.
    if (focused_ != nullptr && focused_->kind == WindowKind::Edit && focused_->takesInput()) {
        if (focused_->content.key(event)) {
            reaction.textChanged = focused_;
        }
        return reaction;
    }
    // Space only pushes the button down; the command comes from keyRelease.
    if (event.key == Key::Space && isButton(focused_) && focused_->takesInput()) {
        focused_->pressed = true;
        reaction.addRepaint(focused_);
        return reaction;
    }
    if (event.text.size() == 1 && !event.control) {
        return mnemonic(event.text[0]);
    }
    return reaction;
}

// The first match in creation order wins when two buttons share a letter. The button takes the
// focus as well as being clicked. The cast to unsigned char is needed because tolower is undefined
// for negative values other than EOF, which bytes above 0x7F can be.
Reaction DialogManager::mnemonic(char typed) {
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(typed)));
    for (WindowState* window : windows_) {
        if (isButton(window) && window->takesInput() && (window->style & SS_NOPREFIX) == 0 &&
            parseCaption(window->text(), true).mnemonic == letter) {
            Reaction reaction = focus(window);
            reaction.command = clicked(*window);
            return reaction;
        }
    }
    return Reaction{};
}

Reaction DialogManager::keyRelease(const KeyEvent& event) {
    Reaction reaction;
    if (event.key == Key::Space && isButton(focused_) && focused_->pressed) {
        focused_->pressed = false;
        reaction.addRepaint(focused_);
        // The button may have been disabled or hidden while Space was down; it still pops up but
        // sends no command.
        if (focused_->takesInput()) {
            reaction.command = clicked(*focused_);
        }
    }
    return reaction;
}

Reaction DialogManager::pointer(WindowState& target, const PointerEvent& event) {
    Reaction reaction;
    if (!frameTakesInput()) {
        return reaction;
    }
    if (event.action == PointerAction::Press) {
        if (!event.primary || !target.takesInput()) {
            return reaction;
        }
        if (target.kind == WindowKind::Button) {
            // This assignment replaces the whole reaction, so it has to come before the button's
            // own repaint is added. That repaint is needed even when the button had the focus
            // already and focus() returned nothing.
            reaction = focus(&target);
            capture_ = &target;
            target.pressed = true;
            reaction.addRepaint(&target);
        } else if (target.kind == WindowKind::Edit) {
            reaction.caretTarget = &target;
            reaction.caretX = event.x;
            reaction.merge(focus(&target));
            reaction.addRepaint(&target);
        }
        return reaction;
    }
    // Motion and release count only for the button that took the press, so a press begun elsewhere
    // and released over this one does nothing.
    if (capture_ != &target) {
        return reaction;
    }
    // The right and bottom edges are outside: in a button 75 pixels wide, x = 74 is inside and x =
    // 75 is not. Dragging out pops the button up and dragging back pushes it down again; a release
    // outside cancels the click.
    const bool inside =
        event.x >= 0 && event.y >= 0 && event.x < target.width && event.y < target.height;
    if (event.action == PointerAction::Motion) {
        if (inside != target.pressed) {
            target.pressed = inside;
            reaction.addRepaint(&target);
        }
        return reaction;
    }
    capture_ = nullptr;
    target.pressed = false;
    reaction.addRepaint(&target);
    if (inside && target.takesInput()) {
        reaction.command = clicked(target);
    }
    return reaction;
}

// The stops are collected anew on each call, so controls shown, hidden, enabled or disabled since
// the last Tab are taken into account.
Reaction DialogManager::moveFocus(bool backwards) {
    std::vector<WindowState*> stops;
    for (WindowState* window : windows_) {
        if (window->isTabStop() && window->takesInput()) {
            stops.push_back(window);
        }
    }
    if (stops.empty()) {
        return Reaction{};
    }
    const auto current = std::find(stops.begin(), stops.end(), focused_);
    std::size_t next;
    // With no focus, or with it on a window that is no longer a stop, Tab starts at the first stop
    // and Shift+Tab at the last.
    if (current == stops.end()) {
        next = backwards ? stops.size() - 1 : 0;
    } else {
        const std::size_t at = static_cast<std::size_t>(current - stops.begin());
        // Adding the size before subtracting 1 keeps the unsigned index from wrapping below zero:
        // with 3 stops, going back from 0 gives (0 + 3 - 1) % 3 = 2.
        next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    }
    Reaction reaction = focus(stops[next]);
    if (stops[next]->kind == WindowKind::Edit) {
        stops[next]->content.moveCaretToEnd();
    }
    return reaction;
}

}  // namespace ui
