#include "tests/ui/frame_fixture.h"

#include "ui/Controls.h"

#include <memory>

namespace fenwix_test {
namespace {

using Commands = std::vector<std::pair<int, int>>;

// A frame with an edit field (id 3) and the buttons 7 and 8, in that tab order; button 7 is the
// default unless the case says otherwise.
class KeyboardTest : public ToolkitTest {
protected:
    void open(bool withDefault) {
        // Frames of one class get one window in a process: each opening takes a new number.
        static int number = 0;
        frame = std::make_unique<RecordingFrame>("Keys", "Keys", ++number);
        frame->build = [&, withDefault](RecordingFrame& self) {
            field = std::make_unique<ui::TextField>(&self, 3, 0);
            field->setBounds(10, 10, 150, 22);
            field->setVisible(true);
            seven = std::make_unique<ui::Button>(&self, 7, "&Seven");
            seven->setBounds(10, 50, 80, 24);
            seven->setVisible(true);
            eight = std::make_unique<ui::Button>(&self, 8, "&Eight");
            eight->setBounds(100, 50, 80, 24);
            eight->setVisible(true);
            if (withDefault) {
                seven->setDefault();
            }
        };
        client = showFrame(*frame);
        frame->toFront();
    }

    // Presses the keys and waits until the frame has seen at least expected commands.
    Commands afterKeys(const std::vector<std::string>& keys, std::size_t expected) {
        for (const std::string& key : keys) {
            pressKey(key);
        }
        eventually([&] { return buttonCommands().size() >= expected; });
        return buttonCommands();
    }

    // The buttons' commands so far: the notifications an edit field sends of its own (the
    // system's fields do, on Windows) are not what these tests look at.
    Commands buttonCommands() {
        Commands commands;
        for (const auto& command : frame->recordedCommands()) {
            if (command.second != 3) {
                commands.push_back(command);
            }
        }
        return commands;
    }

    std::unique_ptr<RecordingFrame> frame;
    std::unique_ptr<ui::TextField> field;
    std::unique_ptr<ui::Button> seven, eight;
    WindowGeometry client;
};

TEST_F(KeyboardTest, EnterPressesTheDefaultButtonWithCommandOne) {
    open(true);
    EXPECT_EQ(afterKeys({"Return"}, 1), (Commands{{1, 7}}));
}

TEST_F(KeyboardTest, EnterWithoutDefaultButtonAndEscapeDoNothing) {
    open(false);
    // Space on a focused button afterwards proves the keys before it arrived and did nothing.
    const Commands seen = afterKeys({"Return", "Escape", "Tab", "Tab", "space"}, 1);
    EXPECT_EQ(seen, (Commands{{0, 7}}));
}

TEST_F(KeyboardTest, TabMovesAmongTabStopsAndAFocusedButtonTakesEnterItself) {
    struct Case {
        std::vector<std::string> keys;
        Commands expected;
    };
    const std::vector<Case> cases = {
        // Field, then Seven: Enter on a focused button clicks it (code 0).
        {{"Tab", "Tab", "Return"}, {{0, 7}}},
        // Field, Seven, Eight.
        {{"Tab", "Tab", "Tab", "space"}, {{0, 8}}},
        // Backwards from the first stop: round to the last.
        {{"Tab", "shift+Tab", "space"}, {{0, 8}}},
        // Round the end: field, Seven, Eight, field, Seven.
        {{"Tab", "Tab", "Tab", "Tab", "Tab", "space"}, {{0, 7}}},
        // The field has the focus: Enter is command 1 for the default button.
        {{"Tab", "Return"}, {{1, 7}}},
    };
    for (const Case& c : cases) {
        open(true);
        EXPECT_EQ(afterKeys(c.keys, c.expected.size()), c.expected)
            << testing::PrintToString(c.keys);
    }
}

TEST_F(KeyboardTest, ClicksAndMnemonicsPressButtonsWithCodeZero) {
    open(true);
    clickAt(client.x + 140, client.y + 62);
    EXPECT_EQ(afterKeys({}, 1), (Commands{{0, 8}}));
    EXPECT_EQ(afterKeys({"s"}, 2), (Commands{{0, 8}, {0, 7}}));
}

TEST_F(KeyboardTest, DisabledAndHiddenButtonsTakeNoInput) {
    open(true);
    eight->setEnabled(false);
    seven->setVisible(false);
    clickAt(client.x + 140, client.y + 62);
    // Tab skips both: the field is the only stop, so Enter there is command 1.
    EXPECT_EQ(afterKeys({"e", "Tab", "Tab", "Return"}, 1), (Commands{{1, 7}}));
}

TEST_F(KeyboardTest, EditFieldTakesTypingUpToItsLimit) {
    open(true);
    field->setMaxLength(5);
    clickAt(client.x + 20, client.y + 20);
    typeText("abcdefg");
    EXPECT_TRUE(eventually([&] { return field->getText() == "abcde"; })) << field->getText();
    pressKey("BackSpace");
    pressKey("Home");
    typeText("X");
    EXPECT_TRUE(eventually([&] { return field->getText() == "Xabcd"; })) << field->getText();
    EXPECT_TRUE(buttonCommands().empty()) << "letters in a field are not mnemonics";
}

}  // namespace
}  // namespace fenwix_test
