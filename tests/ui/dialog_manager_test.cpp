// The dialog manager's keyboard and pointer rules on plain window states, without any window.
#include "ui/DialogManager.h"
#include "ui/Styles.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ui::Command;
using ui::Key;
using ui::KeyEvent;
using ui::PointerAction;
using ui::PointerEvent;
using ui::Reaction;
using ui::WindowKind;
using ui::WindowState;

KeyEvent key(Key which, std::string text = "") {
    if (which == Key::Space) {
        text = " ";
    }
    return KeyEvent{which, std::move(text), false, false};
}

KeyEvent shifted(Key which) {
    KeyEvent event = key(which);
    event.shift = true;
    return event;
}

KeyEvent letter(char c, bool control = false) {
    return KeyEvent{Key::Character, std::string(1, c), false, control};
}

// A frame with, in creation order, an edit field (3), a label (4, never a tab stop), the
// buttons 7 "&Seven" and 8 "&Eight" and a button 9 "&Nine" that shows its '&' (no mnemonic),
// all visible and enabled; Escape gives escapeCommand.
struct Dialog {
    Dialog() {
        for (WindowState* window : {&frame, &field, &label, &seven, &eight, &nine}) {
            window->visible = true;
            manager.add(*window);
        }
        label.content.setText("&Label");
        seven.content.setText("&Seven");
        eight.content.setText("&Eight");
        nine.content.setText("&Nine");
    }

    WindowState* byId(int id) {
        for (WindowState* window : {&frame, &field, &label, &seven, &eight, &nine}) {
            if (window->id == id) {
                return window;
            }
        }
        return nullptr;
    }

    int focusedId() const { return manager.focused() != nullptr ? manager.focused()->id : 0; }

    // Presses and releases each key; the commands the frame would get, in order.
    std::vector<Command> keys(const std::vector<KeyEvent>& events) {
        std::vector<Command> commands;
        for (const KeyEvent& event : events) {
            for (const Reaction& reaction :
                 {manager.keyPress(event, escapeCommand), manager.keyRelease(event)}) {
                if (reaction.command) {
                    commands.push_back(*reaction.command);
                }
            }
        }
        return commands;
    }

    std::optional<Command> pointer(WindowState& target, PointerAction action, int x, int y,
                                   bool primary = true) {
        return manager.pointer(target, PointerEvent{action, primary, x, y}).command;
    }

    WindowState frame{WindowKind::Frame, 1, 0};
    WindowState field{WindowKind::Edit, 3, 0};
    WindowState label{WindowKind::Static, 4, 0};
    WindowState seven{WindowKind::Button, 7, 0};
    WindowState eight{WindowKind::Button, 8, 0};
    WindowState nine{WindowKind::Button, 9, SS_NOPREFIX};
    ui::DialogManager manager;
    int escapeCommand = 0;
};

TEST(DialogManager, TabMovesInCreationOrderOverVisibleEnabledButtonsAndFields) {
    struct Case {
        const char* what;
        std::vector<int> hidden, disabled, destroyed;
        std::vector<KeyEvent> keys;
        int focused;
    };
    const Case cases[] = {
        {"first stop", {}, {}, {}, {key(Key::Tab)}, 3},
        {"the label is no stop", {}, {}, {}, {key(Key::Tab), key(Key::Tab)}, 7},
        {"round the end", {}, {}, {}, std::vector<KeyEvent>(5, key(Key::Tab)), 3},
        {"Shift+Tab from nothing: the last stop", {}, {}, {}, {shifted(Key::Tab)}, 9},
        {"Shift+Tab round the start", {}, {}, {}, {key(Key::Tab), shifted(Key::Tab)}, 9},
        {"hidden skipped", {7}, {}, {}, {key(Key::Tab), key(Key::Tab)}, 8},
        {"disabled skipped", {}, {7, 8}, {}, {key(Key::Tab), key(Key::Tab)}, 9},
        {"destroyed skipped", {}, {}, {3}, {key(Key::Tab)}, 7},
        {"no stop left: no focus", {7, 8}, {3, 9}, {}, {key(Key::Tab)}, 0},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        for (int id : c.hidden) {
            dialog.byId(id)->visible = false;
        }
        for (int id : c.disabled) {
            dialog.byId(id)->enabled = false;
        }
        for (int id : c.destroyed) {
            dialog.byId(id)->destroyed = true;
        }
        dialog.keys(c.keys);
        EXPECT_EQ(dialog.focusedId(), c.focused) << c.what;
    }
}

TEST(DialogManager, KeysGiveTheFramesCommands) {
    struct Case {
        const char* what;
        int defaultId;  // 0: none
        int focusId;    // 0: none
        int escapeCommand;
        std::function<void(Dialog&)> change;
        std::vector<KeyEvent> keys;
        std::vector<Command> commands;
    };
    const Case cases[] = {
        {"Enter presses the default button with code 1", 7, 0, 0, {}, {key(Key::Enter)}, {{1, 7}}},
        {"Enter without a default button does nothing", 0, 0, 0, {}, {key(Key::Enter)}, {}},
        {"Enter in a field is still the default button's",
         7,
         3,
         0,
         {},
         {key(Key::Enter)},
         {{1, 7}}},
        {"a focused button takes Enter itself, code 0", 7, 8, 0, {}, {key(Key::Enter)}, {{0, 8}}},
        {"a focused button that was disabled leaves Enter to the default",
         7,
         8,
         0,
         [](Dialog& d) { d.eight.enabled = false; },
         {key(Key::Enter)},
         {{1, 7}}},
        {"a hidden default button still takes Enter",
         7,
         0,
         0,
         [](Dialog& d) { d.seven.visible = false; },
         {key(Key::Enter)},
         {{1, 7}}},
        {"Escape without an escape command does nothing", 7, 0, 0, {}, {key(Key::Escape)}, {}},
        {"Escape clicks the escape command", 7, 0, 8, {}, {key(Key::Escape)}, {{0, 8}}},
        {"Space clicks the focused button on release", 7, 8, 0, {}, {key(Key::Space)}, {{0, 8}}},
        {"Space without a focused button does nothing", 7, 0, 0, {}, {key(Key::Space)}, {}},
        {"a mnemonic clicks its button", 0, 0, 0, {}, {letter('e')}, {{0, 8}}},
        {"mnemonics ignore case", 0, 0, 0, {}, {letter('S')}, {{0, 7}}},
        {"Control with a letter is no mnemonic", 0, 0, 0, {}, {letter('s', true)}, {}},
        {"a button that shows its '&' has no mnemonic", 0, 0, 0, {}, {letter('n')}, {}},
        {"a label's mnemonic clicks nothing", 0, 0, 0, {}, {letter('l')}, {}},
        {"a disabled button's mnemonic does nothing",
         0,
         0,
         0,
         [](Dialog& d) { d.eight.enabled = false; },
         {letter('e')},
         {}},
        {"letters in a focused field are typed, not mnemonics", 0, 3, 0, {}, {letter('s')}, {}},
        {"a disabled frame takes no keys",
         7,
         0,
         8,
         [](Dialog& d) { d.frame.enabled = false; },
         {key(Key::Enter), key(Key::Escape), letter('e')},
         {}},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.escapeCommand = c.escapeCommand;
        if (c.defaultId != 0) {
            dialog.manager.setDefaultButton(dialog.byId(c.defaultId));
        }
        if (c.focusId != 0) {
            dialog.manager.focus(dialog.byId(c.focusId));
        }
        if (c.change) {
            c.change(dialog);
        }
        EXPECT_EQ(dialog.keys(c.keys), c.commands) << c.what;
    }
}

TEST(DialogManager, AMnemonicFocusesItsButtonAndTypingGoesToTheFocusedField) {
    Dialog dialog;
    dialog.manager.focus(&dialog.field);
    const Reaction typed = dialog.manager.keyPress(letter('s'), 0);
    EXPECT_EQ(typed.textChanged, &dialog.field);
    EXPECT_EQ(dialog.field.text(), "s");

    dialog.manager.focus(nullptr);
    const Reaction clicked = dialog.manager.keyPress(letter('e'), 0);
    EXPECT_EQ(dialog.focusedId(), 8);
    EXPECT_EQ(clicked.command, (Command{0, 8}));
    EXPECT_EQ(clicked.repaint, std::vector<WindowState*>{&dialog.eight});
}

TEST(DialogManager, TabIntoAFieldPutsItsCaretAtTheEnd) {
    Dialog dialog;
    dialog.field.content.setText("abc");
    dialog.field.content.moveCaretTo(1);
    dialog.keys({key(Key::Tab)});
    EXPECT_EQ(dialog.field.content.caret(), 3u);
}

TEST(DialogManager, SpaceHoldsTheButtonDownUntilReleased) {
    Dialog dialog;
    dialog.manager.focus(&dialog.seven);
    const Reaction down = dialog.manager.keyPress(key(Key::Space), 0);
    EXPECT_TRUE(dialog.seven.pressed);
    EXPECT_FALSE(down.command);
    // The focus moving away pops the button up, and the release then clicks nothing.
    dialog.manager.focus(&dialog.eight);
    EXPECT_FALSE(dialog.seven.pressed);
    EXPECT_FALSE(dialog.manager.keyRelease(key(Key::Space)).command);
}

TEST(DialogManager, FocusAndDefaultChangesRedrawTheWindowsConcerned) {
    Dialog dialog;
    EXPECT_EQ(dialog.manager.focus(&dialog.seven).repaint,
              std::vector<WindowState*>{&dialog.seven});
    EXPECT_EQ(dialog.manager.focus(&dialog.eight).repaint,
              (std::vector<WindowState*>{&dialog.seven, &dialog.eight}));
    EXPECT_TRUE(dialog.manager.focus(&dialog.eight).repaint.empty());

    dialog.manager.setDefaultButton(&dialog.seven);
    EXPECT_EQ(dialog.manager.setDefaultButton(&dialog.eight).repaint,
              (std::vector<WindowState*>{&dialog.seven, &dialog.eight}));
    EXPECT_FALSE(dialog.seven.isDefault);
    EXPECT_TRUE(dialog.eight.isDefault);
}

TEST(DialogManager, AButtonClicksWhenThePointerIsReleasedOverIt) {
    struct Step {
        PointerAction action;
        int x, y;
        bool primary;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::optional<Command> command;
        bool pressedAfter;
    };
    constexpr auto press = PointerAction::Press;
    constexpr auto release = PointerAction::Release;
    constexpr auto motion = PointerAction::Motion;
    const Case cases[] = {
        {"press and release inside",
         {{press, 5, 5, true}, {release, 5, 5, true}},
         Command{0, 7},
         false},
        {"released outside", {{press, 5, 5, true}, {release, 90, 5, true}}, std::nullopt, false},
        {"out and back in before the release",
         {{press, 5, 5, true}, {motion, 90, 5, true}, {motion, 5, 5, true}, {release, 5, 5, true}},
         Command{0, 7},
         false},
        {"held and moved out: drawn up",
         {{press, 5, 5, true}, {motion, 5, 40, true}},
         std::nullopt,
         false},
        {"held inside: drawn down", {{press, 5, 5, true}}, std::nullopt, true},
        {"another button does nothing",
         {{press, 5, 5, false}, {release, 5, 5, false}},
         std::nullopt,
         false},
        {"a release without a press does nothing", {{release, 5, 5, true}}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        Dialog dialog;
        dialog.seven.width = 80;
        dialog.seven.height = 24;
        std::optional<Command> last;
        for (const Step& step : c.steps) {
            last = dialog.pointer(dialog.seven, step.action, step.x, step.y, step.primary);
        }
        EXPECT_EQ(last, c.command) << c.what;
        EXPECT_EQ(dialog.seven.pressed, c.pressedAfter) << c.what;
    }
}

TEST(DialogManager, PointerPressesReachOnlyWindowsThatTakeInput) {
    Dialog dialog;
    dialog.eight.enabled = false;
    dialog.manager.pointer(dialog.eight, PointerEvent{PointerAction::Press, true, 1, 1});
    EXPECT_EQ(dialog.focusedId(), 0);
    EXPECT_FALSE(dialog.eight.pressed);

    dialog.frame.enabled = false;
    dialog.manager.pointer(dialog.seven, PointerEvent{PointerAction::Press, true, 1, 1});
    EXPECT_EQ(dialog.focusedId(), 0) << "a disabled frame takes no clicks";

    dialog.frame.enabled = true;
    const Reaction onField =
        dialog.manager.pointer(dialog.field, PointerEvent{PointerAction::Press, true, 17, 3});
    EXPECT_EQ(dialog.focusedId(), 3);
    EXPECT_EQ(onField.caretTarget, &dialog.field);
    EXPECT_EQ(onField.caretX, 17);
    EXPECT_FALSE(onField.command);
}

}  // namespace
}  // namespace fenwix_test
