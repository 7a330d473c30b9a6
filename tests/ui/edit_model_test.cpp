// The edit field's typing rules, without any window.
#include "ui/EditModel.h"
#include "ui/Styles.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ui::EditModel;
using ui::Key;
using ui::KeyEvent;

KeyEvent typed(std::string text) {
    return KeyEvent{Key::Character, std::move(text), false, false};
}

KeyEvent pressed(Key key) {
    return KeyEvent{key, key == Key::Space ? " " : "", false, false};
}

// Every character of text as its own key press, as a keyboard types it (one byte each).
std::vector<KeyEvent> typing(const std::string& text) {
    std::vector<KeyEvent> keys;
    for (char c : text) {
        keys.push_back(c == ' ' ? pressed(Key::Space) : typed(std::string(1, c)));
    }
    return keys;
}

std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(EditModel, KeysChangeTextAndCaretByTheFieldsRules) {
    struct Case {
        const char* what;
        int style;
        std::optional<int> maxLength;
        std::string initial;
        std::vector<KeyEvent> keys;
        std::string text;
        std::size_t caret;
    };
    const Case cases[] = {
        {"typing goes in at the caret", 0, {}, "", typing("ab c"), "ab c", 4},
        {"typing stops at the limit", 0, 5, "", typing("abcdefg"), "abcde", 5},
        {"a limit of 0 is the largest", 0, 0, "", typing("abcdefg"), "abcdefg", 7},
        {"a character that would pass the limit is refused whole",
         0,
         3,
         "ab",
         {pressed(Key::End), typed("\xC3\xA9")},
         "ab",
         2},
        {"text set beyond the limit stays, typing is refused, deleting works",
         0,
         2,
         "abcd",
         {pressed(Key::End), typed("x"), pressed(Key::Backspace)},
         "abc",
         3},
        {"digits only", ES_NUMBER, {}, "", typing("1a2 3"), "123", 3},
        {"a read-only field takes nothing",
         ES_READONLY,
         {},
         "abc",
         typing("x") + std::vector<KeyEvent>{pressed(Key::Backspace), pressed(Key::Home),
                                             pressed(Key::Delete)},
         "abc",
         0},
        {"control characters are not typed",
         0,
         {},
         "",
         {typed("\x01"), typed("\x7F"), typed("")},
         "",
         0},
        {"Backspace removes the character before the caret",
         0,
         {},
         "abc",
         {pressed(Key::End), pressed(Key::Left), pressed(Key::Backspace)},
         "ac",
         1},
        {"Backspace at the start does nothing",
         0,
         {},
         "abc",
         {pressed(Key::Home), pressed(Key::Backspace)},
         "abc",
         0},
        {"Delete removes the character after the caret",
         0,
         {},
         "abc",
         {pressed(Key::Home), pressed(Key::Right), pressed(Key::Delete)},
         "ac",
         1},
        {"Delete at the end does nothing",
         0,
         {},
         "abc",
         {pressed(Key::End), pressed(Key::Delete)},
         "abc",
         3},
        {"Left and Right stop at the ends",
         0,
         {},
         "ab",
         {pressed(Key::Home), pressed(Key::Left), pressed(Key::Right), pressed(Key::Right),
          pressed(Key::Right)},
         "ab",
         2},
        {"Home then typing inserts in front",
         0,
         {},
         "bc",
         {pressed(Key::Home), typed("a")},
         "abc",
         1},
        {"UTF-8 text moves and deletes by character",
         0,
         {},
         "a\xC3\xA9"
         "b",
         {pressed(Key::End), pressed(Key::Left), pressed(Key::Left), pressed(Key::Delete)},
         "ab",
         1},
        {"8-bit text moves by byte",
         0,
         {},
         "a\xE9\xE8",
         {pressed(Key::End), pressed(Key::Left), pressed(Key::Backspace)},
         "a\xE8",
         1},
    };
    for (const Case& c : cases) {
        EditModel field(c.style);
        if (c.maxLength) {
            field.setMaxLength(*c.maxLength);
        }
        field.setText(c.initial);
        for (const KeyEvent& key : c.keys) {
            field.key(key);
        }
        EXPECT_EQ(field.text(), c.text) << c.what;
        EXPECT_EQ(field.caret(), c.caret) << c.what;
    }
}

TEST(EditModel, ARefusedCharacterAsksForNoRedrawButMovesAndEditsDo) {
    struct Case {
        int style;
        KeyEvent key;
        bool shown;
    };
    const Case cases[] = {
        {0, typed("a"), true},
        {ES_NUMBER, typed("a"), false},
        {ES_READONLY, typed("a"), false},
        {0, typed("\x01"), false},
        {ES_READONLY, pressed(Key::Backspace), true},
        {0, pressed(Key::Left), true},
    };
    for (const Case& c : cases) {
        EditModel field(c.style);
        field.setText("1");
        EXPECT_EQ(field.key(c.key), c.shown) << c.style << " " << c.key.text;
    }
}

TEST(EditModel, SetTextKeepsTheCaretWithinTheNewText) {
    EditModel field;
    field.setText("abcdef");
    field.moveCaretToEnd();
    field.setText("ab");
    EXPECT_EQ(field.caret(), 2u);
    field.moveCaretTo(1);
    field.setText("xyz");
    EXPECT_EQ(field.caret(), 1u);
    field.moveCaretTo(99);
    EXPECT_EQ(field.caret(), 3u);
}

TEST(EditModel, APasswordFieldShowsOneStarPerByte) {
    struct Case {
        int style;
        std::string text;
        std::string shown;
        std::size_t caretShownAt;  // where byte 2 of the text is drawn
    };
    const Case cases[] = {
        {ES_PASSWORD, "secret", "******", 2},
        {ES_PASSWORD, "\xC3\xA9t\xE9", "****", 2},
        {0, "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", 3},
        {0, "plain", "plain", 2},
    };
    for (const Case& c : cases) {
        EditModel field(c.style);
        field.setText(c.text);
        EXPECT_EQ(field.displayText(), c.shown) << c.text;
        EXPECT_EQ(field.displayOffset(2), c.caretShownAt) << c.text;
    }
}

}  // namespace
}  // namespace fenwix_test
