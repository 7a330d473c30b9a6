// Reading a report's text, its form field and its signature, without a server.
#include "FormData.h"
#include "ReportFields.h"
#include "Signature.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

// An absent field gives nullopt, while a field that is present but empty, with or without its "=",
// gives an empty string; the two must stay distinguishable.
TEST(FormFieldTest, FindsAndDecodesTheNamedField) {
    struct Case {
        std::string body;
        std::optional<std::string> data;
    };
    // The first of two "data" fields wins, and names are decoded before they are compared, so
    // "%64ata" counts as "data". In "50%+off%2" neither percent sign is followed by two hex
    // digits, so both stay as they are while the plus still becomes a space.
    const std::vector<Case> cases = {
        {"data=a+b%0Ac%25", "a b\nc%"},
        {"x=1&data=%41%4a%4A&data=second", "AJJ"},
        {"data=", ""},
        {"data", ""},
        {"data=50%+off%2", "50% off%2"},
        {"%64ata=x", "x"},
        {"other=1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.data, inbox::formField(c.body, "data")) << c.body;
    }
}

TEST(SignatureTest, NumbersAddressesAndSpacingDoNotSplitAFault) {
    struct Case {
        std::string text;
        std::string normal;
    };
    // Eight hex digits count as an address even without "0x", as "00401a2b" shows, but "deadbeef"
    // holds no decimal digit and stays a word. A "0x" with nothing after it is the number 0
    // followed by an x.
    const std::vector<Case> cases = {
        {"Access violation at 0x0040A1F2 in round 12", "Access violation at <addr> in round <n>"},
        {"  crash\tat   00401a2b\n\n", "crash at <addr>"},
        {"item42 failed 3 times", "item<n> failed <n> times"},
        {"deadbeef and cafe stay words", "deadbeef and cafe stay words"},
        {"0x", "<n>x"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.normal, inbox::normaliseCustomText(c.text)) << c.text;
    }
    // The two texts differ in address, round number and a doubled space, and all three vanish in
    // the normal form, so the signatures must be equal.
    EXPECT_EQ(inbox::signatureOf("Access violation at 0x0040a1f2 in round 3"),
              inbox::signatureOf("Access violation at 0x7ffe0010  in round 12"));
    EXPECT_NE(inbox::signatureOf("Access violation at 0x0040a1f2"),
              inbox::signatureOf("Out of memory at 0x0040a1f2"));
    // The signature keeps its length of 32 characters even for an empty text.
    EXPECT_EQ(32u, inbox::signatureOf("").size());
}

TEST(ReportReadingTest, ReadsEveryFieldOfTheLibrarysText) {
    const std::string text =
        "Orvak (stand alone) debug report\nproduct: Unknown\nSkinnedGameID: Unknown\n"
        "ProcessVersion: 262144\nSystemException: false\nerrorCount: Unknown\n"
        "OS version: 6.1 7601 2 Service Pack 1\nSystem Info: 4096 65536 2147418111 3 2 586 "
        "65536 6 7685\nStartup Info:  0 0 0 0 0 0 0 0 0\nCustom text:\nline one\nCustom text:\n";
    // The custom text begins after the first "Custom text:" line and runs to the end with its
    // newlines kept.
    const inbox::ReportFields f = inbox::readReport(text);
    EXPECT_EQ("Orvak (stand alone) debug report", f.heading);
    EXPECT_EQ("Unknown", f.product);
    EXPECT_EQ("Unknown", f.skinnedGame);
    EXPECT_EQ("262144", f.processVersion);
    EXPECT_EQ("false", f.systemException);
    EXPECT_EQ("Unknown", f.errorCount);
    EXPECT_EQ("6.1 7601 2 Service Pack 1", f.osVersion);
    // The custom text is the game's: a line that looks like a label inside it stays text.
    EXPECT_EQ("line one\nCustom text:\n", f.customText);
    EXPECT_TRUE(f.problems.empty());
}

TEST(ReportReadingTest, SaysWhatDidNotRead) {
    struct Case {
        std::string text;
        std::vector<std::string> problems;
    };
    const std::vector<Case> cases = {
        {"", {"empty report"}},
        {"Orvak debug report\nproduct: 1\nproduct: 2\nnonsense\nCustom text:",
         {"product given twice: first kept", "line 4 not understood", "no SkinnedGameID line",
          "no ProcessVersion line", "no SystemException line", "no errorCount line",
          "no OS version line"}},
        {"\xff\xfe",
         {"not UTF-8 without NUL: read as Latin-1", "no product line", "no SkinnedGameID line",
          "no ProcessVersion line", "no SystemException line", "no errorCount line",
          "no OS version line", "no Custom text line"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.problems, inbox::readReport(c.text).problems) << c.text;
    }
}

TEST(Utf8Test, KeepsUtf8AndReadsAnythingElseAsLatin1) {
    struct Case {
        std::string in;
        std::string out;
        bool converted;
    };
    // One bad sequence makes the whole text Latin-1, each byte from 0x80 up becoming two: 0xFC
    // turns into C3 BC. A NUL also counts as a conversion and becomes U+FFFD. The "b" stands in a
    // literal of its own because it would otherwise be read as one more hex digit of the escape
    // before it.
    const std::vector<Case> cases = {
        {"plain", "plain", false},
        {"M\xc3\xbcll \xf0\x9f\x98\x80", "M\xc3\xbcll \xf0\x9f\x98\x80", false},
        {"M\xfcll", "M\xc3\xbcll", true},
        {"\xc0\xaf", "\xc3\x80\xc2\xaf", true},              // an overlong "/"
        {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80", true},  // a surrogate
        {"\xe2\x82", "\xc3\xa2\xc2\x82", true},              // cut short
        {std::string("a\0b", 3),
         "a\xef\xbf\xbd"
         "b",
         true},
    };
    for (const Case& c : cases) {
        bool converted = false;
        EXPECT_EQ(c.out, inbox::asUtf8(c.in, &converted)) << c.in;
        EXPECT_EQ(c.converted, converted) << c.in;
    }
}

}  // namespace
}  // namespace fenwix_test
