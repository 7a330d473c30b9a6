// 8-bit texts as the toolkit draws them, without any window.
#include "ui/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace fenwix_test {
namespace {

// Checks the two text helpers on plain byte strings, each through a table of inputs and expected
// results. The conversion has to return well-formed UTF-8 untouched and re-encode the rest byte by
// byte. The comparison is judged by its sign alone.
TEST(ToUtf8, KeepsValidUtf8AndReadsAnythingElseAsLatin1) {
    struct Case {
        const char* what;
        std::string text;
        std::string utf8;
    };
    // A Latin-1 byte from 0x80 up becomes two bytes, 0xC0 | b >> 6 and 0x80 | b & 0x3F: E9 turns
    // into C3 A9.
    const Case cases[] = {
        {"ASCII", "Target Practice", "Target Practice"},
        {"two-byte character", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"four-byte character", "\xF0\x9F\x8E\xAF", "\xF0\x9F\x8E\xAF"},
        {"Latin-1", "caf\xE9", "caf\xC3\xA9"},
        {"sequence cut short", "\xC3", "\xC3\x83"},
        {"overlong slash", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},
        {"five-byte lead", "\xF8\x88\x80\x80\x80", "\xC3\xB8\xC2\x88\xC2\x80\xC2\x80\xC2\x80"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::toUtf8(c.text), c.utf8) << c.what;
    }
}

TEST(CompareIgnoringCase, OrdersAsciiWithoutCaseAndOtherBytesByValue) {
    struct Case {
        std::string a;
        std::string b;
        int sign;
    };
    // C9 and E9 are one letter in two cases in Latin-1, yet they must stay different, since
    // folding covers ASCII only.
    const Case cases[] = {
        {"Prompt.Frame1", "prompt.frame1", 0},
        {"SHELL32.DLL", "shell32.dll", 0},
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"b", "A", 1},
        {"\xC9", "\xE9", -1},
    };
    for (const Case& c : cases) {
        const int result = ui::compareIgnoringCase(c.a, c.b);
        // Reduces the result to -1, 0 or 1, so its magnitude does not matter.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
    }
}

}  // namespace
}  // namespace fenwix_test
