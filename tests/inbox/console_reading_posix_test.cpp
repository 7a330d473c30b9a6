// The console's pieces without a server: the lines of nginx's update checks log, and report text
// written into JSON.
#include "CheckLine.h"
#include "Json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

TEST(CheckLineTest, ReadsTheGameSetVersionAndUtcDayOfEachLine) {
    struct Case {
        const char* what;
        std::string line;
        // Empty for a malformed line.
        std::optional<inbox::CheckLine> check;
    };
    // The limit itself is accepted and one byte more is refused; both cases are built from this
    // string, so they follow kMaxVersionBytes.
    const std::string longVersion(inbox::kMaxVersionBytes, '9');
    // The inner braces of an expected value fill gameSet, version and day; the outer ones make the
    // optional. Days are worked out in UTC: 01:30 at +02:00 on January 3 is 23:30 on January 2,
    // and 20:00 at -05:00 on December 31 is 01:00 on January 1. Versions are decoded as a query
    // string is, so %31%2e2+beta gives "1.2 beta", and nginx's own \xC3 escape is undone as well.
    const std::vector<Case> cases = {
        {"the library's check",
         "2027-01-03T12:00:00+00:00 70 %31%2E%30",
         {{"70", "1.0", "2027-01-03"}}},
        {"plain text", "2027-01-03T12:00:00+00:00 70 1.2.3", {{"70", "1.2.3", "2027-01-03"}}},
        {"lower-case hex, a plus",
         "2027-01-03T12:00:00Z 7 %31%2e2+beta",
         {{"7", "1.2 beta", "2027-01-03"}}},
        {"a later offset is the day before in UTC",
         "2027-01-03T01:30:00+02:00 5 1",
         {{"5", "1", "2027-01-02"}}},
        {"an earlier offset is the day after",
         "2026-12-31T20:00:00-05:00 5 1",
         {{"5", "1", "2027-01-01"}}},
        {"a leap day", "2028-02-29T10:00:00+00:00 5 1", {{"5", "1", "2028-02-29"}}},
        {"nginx's escape of a byte",
         "2027-01-03T12:00:00+00:00 5 v\\xC3\\xA9",
         {{"5", "v\xc3\xa9", "2027-01-03"}}},
        {"UTF-8 percent-encoded",
         "2027-01-03T12:00:00+00:00 5 %C3%A9",
         {{"5", "\xc3\xa9", "2027-01-03"}}},
        {"the longest version",
         "2027-01-03T12:00:00+00:00 5 " + longVersion,
         {{"5", longVersion, "2027-01-03"}}},
        {"the game set percent-encoded",
         "2027-01-03T12:00:00+00:00 %37%30 1",
         {{"70", "1", "2027-01-03"}}},
        {"no version", "2027-01-03T12:00:00+00:00 70 -", std::nullopt},
        {"no game set", "2027-01-03T12:00:00+00:00 - 1.0", std::nullopt},
        {"a game set that is no number", "2027-01-03T12:00:00+00:00 7a 1.0", std::nullopt},
        {"a game set of eleven digits", "2027-01-03T12:00:00+00:00 12345678901 1.0", std::nullopt},
        {"a version too long", "2027-01-03T12:00:00+00:00 5 " + longVersion + "9", std::nullopt},
        {"a broken percent sign", "2027-01-03T12:00:00+00:00 5 1%2", std::nullopt},
        {"a percent sign before no digits", "2027-01-03T12:00:00+00:00 5 %zz", std::nullopt},
        {"a broken escape", "2027-01-03T12:00:00+00:00 5 1\\x4", std::nullopt},
        {"a control character", "2027-01-03T12:00:00+00:00 5 1%0A2", std::nullopt},
        {"not UTF-8", "2027-01-03T12:00:00+00:00 5 %FF", std::nullopt},
        {"another log's format", "127.0.0.1 - - [03/Jan/2027:12:00:00 +0000] \"GET /\"",
         std::nullopt},
        {"four fields", "2027-01-03T12:00:00+00:00 5 1 x", std::nullopt},
        {"two fields", "2027-01-03T12:00:00+00:00 5", std::nullopt},
        {"no offset", "2027-01-03T12:00:00 5 1", std::nullopt},
        {"month 13", "2027-13-03T12:00:00+00:00 5 1", std::nullopt},
        {"February 30", "2027-02-30T12:00:00+00:00 5 1", std::nullopt},
        {"February 29 of a common year", "2027-02-29T12:00:00+00:00 5 1", std::nullopt},
        {"an empty line", "", std::nullopt},
        {"a CR at the end", "2027-01-03T12:00:00+00:00 5 1\r", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<inbox::CheckLine> read = inbox::readCheckLine(c.line);
        // ASSERT, because the lines below dereference both: past it, a value in read means one in
        // c.check. It also ends the test at the first case that differs.
        ASSERT_EQ(c.check.has_value(), read.has_value()) << c.what;
        if (read) {
            EXPECT_EQ(c.check->gameSet, read->gameSet) << c.what;
            EXPECT_EQ(c.check->version, read->version) << c.what;
            EXPECT_EQ(c.check->day, read->day) << c.what;
        }
    }
}

// Whatever bytes a report holds, the text is valid JSON that reads back as the inbox stores it,
// and holds nothing that an HTML reader or a script could take for markup or a line end.
TEST(JsonTest, AnyTextIsEscapedIntoAValidString) {
    struct Case {
        std::string text;
        std::string readBack;
    };
    // The byte \xfc alone is not UTF-8 and comes back as the two bytes of U+00FC; a zero byte
    // comes back as U+FFFD. The zero byte's case gives its length, since the literal alone would
    // end there, and splits the expected text, since \xbd followed by b would be read as one
    // longer hex escape.
    const std::vector<Case> cases = {
        {"plain", "plain"},
        {"quote \" backslash \\ slash /", "quote \" backslash \\ slash /"},
        {"</script><img src=x onerror=alert(1)>&amp;",
         "</script><img src=x onerror=alert(1)>&amp;"},
        {"line\nend\r\ttab\x01\x1f\x7f", "line\nend\r\ttab\x01\x1f\x7f"},
        {"U+2028 \xe2\x80\xa8 U+2029 \xe2\x80\xa9", "U+2028 \xe2\x80\xa8 U+2029 \xe2\x80\xa9"},
        {"M\xfcll", "M\xc3\xbcll"},
        {std::string("a\0b", 3),
         "a\xef\xbf\xbd"
         "b"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    for (const Case& c : cases) {
        const std::string json = inbox::jsonString(c.text);
        // parse throws on text that is no valid JSON, such as a raw control character, so this
        // checks validity and content at once.
        EXPECT_EQ(c.readBack, nlohmann::json::parse(json).get<std::string>()) << json;
        EXPECT_EQ(std::string::npos, json.find_first_of("<>&\n\r")) << json;
        // A raw U+2028 is valid JSON and would read back the same, so it has to be looked for in
        // the written text.
        EXPECT_EQ(std::string::npos, json.find("\xe2\x80\xa8")) << json;
    }
}

TEST(JsonTest, WriterSeparatesMembersAtEveryDepth) {
    inbox::JsonWriter out;
    // No call here writes a comma: the writer has to put one before {}, [] and null, and none
    // before the first element. After the inner {} and [] are closed it must still know that the
    // outer array has elements.
    out.beginObject().key("a").beginArray().number(1).beginObject().endObject().beginArray();
    // A missing value keeps its key: "b" is written with null.
    out.endArray().null().endArray().key("b").stringOrNull(std::nullopt).key("c").boolean(true);
    out.key("d").beginObject().key("e").string("f").endObject().endObject();
    EXPECT_EQ(R"({"a":[1,{},[],null],"b":null,"c":true,"d":{"e":"f"}})", out.text());
}

}  // namespace
}  // namespace fenwix_test
