/*
 * Pins down how core::String behaves when it is built, copied, assigned, grown, compared,
 * searched, cut up and parsed. Many tests walk a local table of cases, with SCOPED_TRACE naming
 * the row that failed, and text results go through expectText, which checks content, terminator
 * and capacity together. Exact capacities and buffer addresses are asserted as well, so a changed
 * growth or reuse policy fails here even if the text stays right. The tests share no objects, so
 * their order does not matter.
 */
#include "core/String.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using core::String;
using namespace std::string_literals;

// Goes by pointer and length, not pointer alone, so bytes behind an embedded NUL take part in the
// comparison; otherwise a 5-byte "ab\0cd" would be read as "ab".
std::string textOf(const String& s) {
    return std::string(s.c_str(), s.length());
}

// The text must match by length and content, the NUL must follow it and fit in the buffer.
void expectText(const String& s, const std::string& expected) {
    EXPECT_EQ(textOf(s), expected);
    // The comparison above stops at length(), so the terminator needs its own check. The byte at
    // that index must be readable even when the text is empty.
    EXPECT_EQ(s.c_str()[s.length()], '\0');
    // Equality is allowed because capacity does not count the NUL: a String made from "a" has
    // length 1 and capacity 1.
    EXPECT_LE(s.length(), s.capacity());
}

// Builds a String whose capacity exceeds its length, as a line reader leaves it.
String withSpareCapacity(const char* text) {
    String s;
    // Appending single characters takes the doubling path, which leaves slack: "abc" passes
    // through capacities 0, 2 and 6 and ends as 3 characters in room for 6. A text of exactly 2 or
    // 6 characters would fill its buffer and have no spare room.
    for (const char* p = text; *p != '\0'; ++p) {
        s.append(*p);
    }
    return s;
}

// A null pointer must give the same result as "": length 0, capacity 0 and a readable NUL.
TEST(StringConstruction, FromCharPointerHasExactCapacity) {
    struct Case {
        const char* input;
        std::string text;
    };
    const Case cases[] = {
        {nullptr, ""},
        {"", ""},
        {"a", "a"},
        {"hello world", "hello world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        String s(c.input);
        expectText(s, c.text);
        EXPECT_EQ(s.capacity(), c.text.size());
    }
}

TEST(StringConstruction, FromCountedBufferKeepsEmbeddedNul) {
    // The count 5 covers the NUL at index 2 and leaves out the literal's own terminator.
    String s("ab\0cd", 5);
    // The s suffix keeps all 5 bytes in the expected value; a plain literal would convert only up
    // to its first NUL.
    expectText(s, "ab\0cd"s);
    EXPECT_EQ(s.capacity(), 5u);
}

TEST(StringConstruction, CopyHasOwnBufferSizedToSourceLength) {
    String source = withSpareCapacity("abc");
    // Precondition for the capacity check below: without slack in the source, a copy that took
    // over the source's capacity would pass as well.
    ASSERT_GT(source.capacity(), source.length());

    String copy(source);
    expectText(copy, "abc");
    EXPECT_EQ(copy.capacity(), 3u);
    EXPECT_NE(copy.c_str(), source.c_str());

    // Writing through the copy shows that the buffers are separate in effect, not only in address.
    copy.at(0) = 'x';
    expectText(source, "abc");
}

// A new String starts with one reference, and release() returns the count that is left. It does
// not free the object, which is why it can be called on locals here and why delete still follows
// the final release.
TEST(StringConstruction, CopyGetsFreshObjectPart) {
    String* source = new String("shared");
    // The two calls raise the source's count from 1 to 3, so a count that leaked into a copy would
    // show.
    source->addRef();
    source->addRef();

    String copy(*source);
    // The copy holds one reference of its own; had it inherited the source's 3, this would return
    // 2.
    EXPECT_EQ(copy.release(), 0);

    String assigned;
    assigned = *source;
    // Assignment replaces the text and leaves the target's own count of 1 alone.
    EXPECT_EQ(assigned.release(), 0);

    // Copying and assigning from the source must not have changed its count: 3 goes down to 2, 1
    // and 0.
    EXPECT_EQ(source->release(), 2);
    EXPECT_EQ(source->release(), 1);
    EXPECT_EQ(source->release(), 0);
    delete source;
}

// The buffer is kept when the source is no longer than the current text, not when it would fit the
// capacity. With "abcdef" shortened to "ab", assigning "xy" keeps capacity 6, while "wxyz" (4 > 2)
// gets a new buffer of exactly 4.
TEST(StringAssignment, ReusesBufferUnlessSourceIsLongerThanText) {
    struct Case {
        const char* initial;
        // Assigned first when set, leaving the buffer larger than the text.
        const char* shortenTo;
        const char* source;
        std::uint32_t capacity;
        bool reusesBuffer;
    };
    const Case cases[] = {
        {"abcdef", nullptr, "xyz", 6, true},
        {"abc", nullptr, "xyz", 3, true},
        {"abc", nullptr, "abcdef", 6, false},
        {"", nullptr, "", 0, true},
        {"abcdef", "ab", "", 6, true},
        {"abcdef", "ab", "xy", 6, true},
        // Longer than the text though the buffer would hold it: replaced with an exact one.
        {"abcdef", "ab", "wxyz", 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.initial) + " <- " + c.source);
        String s(c.initial);
        if (c.shortenTo != nullptr) {
            // Relies on the same reuse rule: "ab" is shorter than "abcdef", so the 6-character
            // buffer stays.
            s = String(c.shortenTo);
        }
        // Read after the shortening, so that it is the buffer the tested assignment starts from.
        const char* before = s.c_str();
        const String source(c.source);

        String& result = (s = source);
        EXPECT_EQ(&result, &s);
        expectText(s, c.source);
        EXPECT_EQ(s.capacity(), c.capacity);
        // Checked in one direction only: an allocator may hand a freed address out again, so a
        // replaced buffer need not have a different one. The capacity check covers replacement.
        if (c.reusesBuffer) {
            EXPECT_EQ(s.c_str(), before);
        }
        // Holds for the row with two empty strings too, so empty Strings cannot share one static
        // buffer.
        EXPECT_NE(s.c_str(), source.c_str());
    }
}

TEST(StringAssignment, SelfAssignmentChangesNothing) {
    // The spare room makes a needless reallocation visible: an exact new buffer would drop the
    // capacity from 6 to 3.
    String s = withSpareCapacity("abc");
    const std::uint32_t capacity = s.capacity();
    const char* before = s.c_str();
    const String& alias = s;

    s = alias;
    expectText(s, "abc");
    EXPECT_EQ(s.capacity(), capacity);
    EXPECT_EQ(s.c_str(), before);
}

TEST(StringAccess, AtWritesThroughAndCharAtReads) {
    String s("abc");
    s.at(1) = 'X';
    expectText(s, "aXc");
    EXPECT_EQ(s.charAt(0), 'a');
    EXPECT_EQ(s.charAt(1), 'X');
    EXPECT_EQ(s.charAt(2), 'c');
}

TEST(StringAppend, CharGrowsCapacityByDoubling) {
    String s;
    // Starts with the capacity of an empty String; the loop then adds a value only when the
    // capacity changes.
    std::vector<std::uint32_t> capacities{s.capacity()};
    std::string expected;
    for (char c = 'a'; c < 'a' + 16; ++c) {
        s.append(c);
        expected += c;
        expectText(s, expected);
        if (s.capacity() != capacities.back()) {
            capacities.push_back(s.capacity());
        }
    }
    // A full buffer of capacity c grows to (c + 1) * 2, so growth also works from 0. It happens on
    // the 1st, 3rd, 7th and 15th characters, and the 16th still fits in 30.
    EXPECT_EQ(capacities, (std::vector<std::uint32_t>{0, 2, 6, 14, 30}));
}

TEST(StringAppend, CharOnFullConstructedStringDoubles) {
    String s("abc");
    s.append('d');
    expectText(s, "abcd");
    // The same rule from an exact buffer: (3 + 1) * 2 = 8.
    EXPECT_EQ(s.capacity(), 8u);
}

TEST(StringAppend, StringGrowsToExactSizeOnlyWhenNeeded) {
    String s = withSpareCapacity("abc");
    ASSERT_EQ(s.capacity(), 6u);

    s.append(String("xy"));
    expectText(s, "abcxy");
    // 3 + 2 = 5 characters fit in 6, so nothing grows.
    EXPECT_EQ(s.capacity(), 6u);

    s.append(String(""));
    expectText(s, "abcxy");
    EXPECT_EQ(s.capacity(), 6u);

    s.append(String("zzz"));
    expectText(s, "abcxyzzz");
    // 5 + 3 = 8 does not fit in 6. Appending a String grows to just that size, where the doubling
    // rule for characters would give 14.
    EXPECT_EQ(s.capacity(), 8u);
}

TEST(StringAppend, StringToEmptyAndFromEmpty) {
    String s;
    s.append(String());
    expectText(s, "");
    // Appending nothing to nothing must not grow the buffer.
    EXPECT_EQ(s.capacity(), 0u);

    s.append(String("hello"));
    expectText(s, "hello");
    EXPECT_EQ(s.capacity(), 5u);
}

// The source is also the target, and 4 characters do not fit in capacity 2. The old bytes must
// survive until they are copied, and the length to append must be taken before it is updated.
TEST(StringAppend, SelfDoublesText) {
    String s("ab");
    s.append(s);
    expectText(s, "abab");
}

// INT_MIN needs care because its magnitude, 2147483648, does not fit in an int, so plain negation
// overflows. The "x=" rows check that the digits go behind existing text.
TEST(StringAppend, IntWritesPlainDecimal) {
    struct Case {
        const char* initial;
        int value;
        std::string expected;
    };
    const Case cases[] = {
        {"", 0, "0"},
        {"", 7, "7"},
        {"", -42, "-42"},
        {"", 1000000, "1000000"},
        {"", INT_MAX, "2147483647"},
        {"", INT_MIN, "-2147483648"},
        {"x=", 5, "x=5"},
        {"x=", -1, "x=-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        String s(c.initial);
        s.append(c.value);
        expectText(s, c.expected);
    }
}

TEST(StringAppend, CallsChain) {
    String s;
    // The argument type picks the overload: '=' is added as a character and 12 as digits. Each
    // call must return the same String, or the later pieces would land in a copy and s would stay
    // "id".
    s.append(String("id")).append('=').append(12).append(String(";"));
    expectText(s, "id=12;");
}

// Text built from a counted buffer may hold a NUL byte; appending must go by the counted length,
// not stop at (or append behind) that NUL.
TEST(StringAppend, EmbeddedNulKeepsLengthAndTextInStep) {
    String s("x");
    s.append(String("ab\0cd", 5));
    expectText(s, "xab\0cd"s);

    // The text has 6 bytes with a NUL at index 3; the new byte belongs at index 6, not over that
    // NUL.
    s.append(String("e"));
    expectText(s, "xab\0cde"s);

    s.append('f');
    expectText(s, "xab\0cdef"s);

    // Here the counted text itself ends in a NUL at index 2, so "z" goes to index 3, behind it.
    String holder("ab\0", 3);
    holder.append(String("z"));
    expectText(holder, "ab\0z"s);
}

TEST(StringCompare, EqualsAndEqualsIgnoreCase) {
    struct Case {
        std::string a;
        std::string b;
        bool equals;
        bool equalsIgnoreCase;
    };
    const Case cases[] = {
        {"abc", "abc", true, true},
        {"", "", true, true},
        {"ABC", "abc", false, true},
        {"Hello World", "hELLO wORLD", false, true},
        {"abc", "abcd", false, false},
        {"abc", "abd", false, false},
        {"abc", "", false, false},
        // Punctuation 0x20 apart from each other is not a case pair.
        {"@", "`", false, false},
        {"[", "{", false, false},
        {"^_", "~\x7f", false, false},
        // Latin-1 A-umlaut and a-umlaut: bytes of 0x80 and above keep their value.
        {"\xC4", "\xE4", false, false},
        {"\xC4", "\xC4", true, true},
        // Compared by length, not up to the first NUL.
        {"ab\0c"s, "ab\0d"s, false, false},
        {"ab"s, "ab\0"s, false, false},
        {"A\0B"s, "a\0b"s, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.a + "' vs '" + c.b + "'");
        // The counted constructor is needed for the rows that contain a NUL.
        const String a(c.a.data(), static_cast<std::uint32_t>(c.a.size()));
        const String b(c.b.data(), static_cast<std::uint32_t>(c.b.size()));
        // Each pair is compared both ways round, so a comparison bounded by one side's length
        // alone, as with "abc" and "abcd", is caught.
        EXPECT_EQ(a.equals(b), c.equals);
        EXPECT_EQ(b.equals(a), c.equals);
        EXPECT_EQ(a.equalsIgnoreCase(b), c.equalsIgnoreCase);
        EXPECT_EQ(b.equalsIgnoreCase(a), c.equalsIgnoreCase);
    }
}

TEST(StringCompare, EqualsIgnoreCaseOfItself) {
    const String s("MiXeD");
    EXPECT_TRUE(s.equalsIgnoreCase(s));
}

// The empty prefix matches any text, the empty one included, and a prefix longer than the text is
// a plain false, not an error.
TEST(StringCompare, StartsWith) {
    struct Case {
        const char* text;
        const char* prefix;
        bool expected;
    };
    const Case cases[] = {
        {"hello", "he", true},  {"hello", "hello", true}, {"hello", "", true},
        {"", "", true},         {"hello", "eh", false},   {"hello", "hello!", false},
        {"he", "hello", false}, {"", "a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
        EXPECT_EQ(String(c.text).startsWith(String(c.prefix)), c.expected);
    }
}

// The prefix must lie wholly inside the text: "" at 5 fits (5 + 0 <= 5), "" at 6 does not. In 32
// bits, UINT32_MAX + 2 wraps to 1, which would pass a check on the sum, so the "he" row catches
// that.
TEST(StringCompare, StartsWithAtOffset) {
    struct Case {
        const char* prefix;
        std::uint32_t offset;
        bool expected;
    };
    const String text("hello");
    const Case cases[] = {
        {"he", 0, true},
        {"ll", 2, true},
        {"lo", 3, true},
        {"o", 4, true},
        {"l", 1, false},
        {"lo", 4, false},
        {"hello", 1, false},
        // At the end only the empty prefix fits; past the end nothing does.
        {"", 5, true},
        {"o", 5, false},
        {"", 6, false},
        // offset + prefix length must not wrap round to a position inside the text.
        {"h", UINT32_MAX, false},
        {"he", UINT32_MAX, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.prefix) + " at " + std::to_string(c.offset));
        EXPECT_EQ(text.startsWith(String(c.prefix), c.offset), c.expected);
    }
}

// A suffix longer than the text must be ruled out before the lengths are subtracted: for "xhello"
// in "hello", 5 - 6 wraps to UINT32_MAX in unsigned arithmetic.
TEST(StringCompare, EndsWith) {
    struct Case {
        const char* text;
        const char* suffix;
        bool expected;
    };
    const Case cases[] = {
        {"hello", "lo", true}, {"hello", "hello", true}, {"hello", "", true},
        {"", "", true},        {"hello", "he", false},   {"hello", "xhello", false},
        {"", "a", false},      {"hello", "ol", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.suffix);
        EXPECT_EQ(String(c.text).endsWith(String(c.suffix)), c.expected);
    }
}

// The search starts at from, inclusive, and the result counts from the start of the text: "abc" in
// "abcabc" from 1 gives 3, not 2. The empty pattern at the very end gives -1, although startsWith
// accepts an empty prefix there.
TEST(StringSearch, IndexOf) {
    struct Case {
        const char* text;
        const char* pattern;
        std::uint32_t from;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"hello", "l", 0, 2},
        {"hello", "l", 3, 3},
        {"hello", "l", 4, -1},
        {"hello", "lo", 0, 3},
        {"hello", "hello", 0, 0},
        {"hello", "hello!", 0, -1},
        {"hello", "h", 1, -1},
        {"hello", "o", 4, 4},
        {"hello", "x", 0, -1},
        {"aaa", "aa", 1, 1},
        {"abcabc", "abc", 1, 3},
        // The empty pattern is found where the search starts, as long as that is in the text.
        {"hello", "", 0, 0},
        {"hello", "", 3, 3},
        {"hello", "", 5, -1},
        // A start at or past the end finds nothing.
        {"hello", "o", 5, -1},
        {"hello", "h", UINT32_MAX, -1},
        {"", "", 0, -1},
        {"", "a", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / '" + c.pattern + "' from " + std::to_string(c.from));
        EXPECT_EQ(String(c.text).indexOf(String(c.pattern), c.from), c.expected);
    }
}

TEST(StringSearch, IndexOfDefaultsToStartAndSeesPastNul) {
    EXPECT_EQ(String("a/b/c").indexOf(String("/")), 1);
    // The match lies behind the NUL at index 2, so a search that stopped there would return -1.
    EXPECT_EQ(String("ab\0cd", 5).indexOf(String("cd")), 3);
    EXPECT_EQ(String("ab\0cd", 5).indexOf(String("b\0c", 3)), 1);
}

// from is the highest position where a match may start, not where it may end. "ab" in "aba" from 2
// meets an 'a' with no room for the 'b' and goes on down to 0. A from at or past the end gives -1
// and is not pulled back to the last character.
TEST(StringSearch, LastIndexOf) {
    struct Case {
        const char* text;
        const char* pattern;
        std::uint32_t from;
        std::int32_t expected;
    };
    const Case cases[] = {
        // One character from length - 1: its last position, or -1.
        {"a/b/c", "/", 4, 3},
        {"a/b/", "/", 3, 3},
        {"abc", "/", 2, -1},
        {"abcabc", "abc", 3, 3},
        {"abcabc", "bc", 4, 4},
        // Matches starting after from are not seen.
        {"abcabc", "abc", 2, 0},
        {"a/b/c", "/", 2, 1},
        // The first character matches at from but the pattern would run past the end.
        {"aba", "ab", 2, 0},
        // A pattern longer than from + 1 is still found where it starts at or before from:
        // callers pass from = length - pattern length.
        {"bcx", "bc", 0, 0},
        {"abc", "abc", 0, 0},
        {"xabc", "abc", 1, 1},
        {"xbc", "bc", 1, 1},
        // A pattern longer than the text: callers' from = length - pattern length wraps.
        {"abc", "abcd", UINT32_MAX, -1},
        // The empty pattern is never found.
        {"abc", "", 3, -1},
        {"abc", "", 1, -1},
        // from at or past the end.
        {"abc", "c", 3, -1},
        {"", "", 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / '" + c.pattern + "' from " + std::to_string(c.from));
        EXPECT_EQ(String(c.text).lastIndexOf(String(c.pattern), c.from), c.expected);
    }
}

// The range runs from the smaller position, inclusive, to the larger, exclusive, so (3, 1) gives
// the same "el" as (1, 3). A position equal to the length is valid; one beyond it ends the
// process, so such positions cannot be rows here.
TEST(StringDerive, Substring) {
    struct Case {
        std::uint32_t start;
        std::uint32_t end;
        std::string expected;
    };
    const String text("hello");
    const Case cases[] = {
        {1, 3, "el"},    {3, 1, "el"}, {2, 5, "llo"}, {5, 2, "llo"}, {0, 5, "hello"},
        {5, 0, "hello"}, {0, 0, ""},   {2, 2, ""},    {5, 5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.end));
        expectText(text.substring(c.start, c.end), c.expected);
    }
    expectText(text, "hello");
    // 0 is a valid position even in an empty text, because it equals the length.
    expectText(String().substring(0, 0), "");
}

TEST(StringDerive, SubstringToEnd) {
    struct Case {
        std::uint32_t start;
        std::string expected;
    };
    const String text("hello");
    // Starting at 5 is allowed and leaves the empty range from 5 to 5.
    const Case cases[] = {{0, "hello"}, {2, "llo"}, {4, "o"}, {5, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        expectText(text.substring(c.start), c.expected);
    }
}

// The high bytes are negative where char is signed, so range checks and character functions must
// not mistake them for letters. 0xC4 and 0xE4 lie 0x20 apart just as 'A' and 'a' do, yet stay as
// they are.
TEST(StringDerive, CaseMappingTouchesOnlyAsciiLetters) {
    struct Case {
        std::string text;
        std::string lower;
        std::string upper;
    };
    const Case cases[] = {
        {"", "", ""},
        {"Hello, World!", "hello, world!", "HELLO, WORLD!"},
        {"AZaz09", "azaz09", "AZAZ09"},
        // Neighbours of the letter ranges.
        {"@[`{", "@[`{", "@[`{"},
        // Latin-1 letters and other high bytes.
        {"\xC4\xE4\xFF\x80", "\xC4\xE4\xFF\x80", "\xC4\xE4\xFF\x80"},
        // Every character of the length is mapped, including those after a NUL.
        {"A\0b"s, "a\0b"s, "A\0B"s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const String s(c.text.data(), static_cast<std::uint32_t>(c.text.size()));
        expectText(s.toLowerCase(), c.lower);
        expectText(s.toUpperCase(), c.upper);
        expectText(s, c.text);
    }
}

// White space is the space and 0x09 to 0x0D, removed at the ends only. In a text of nothing but
// white space, the scans from both ends must not pass each other, or the remaining length would
// wrap below 0.
TEST(StringDerive, Trim) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"", ""},
        {" ", ""},
        {"   ", ""},
        {" \t\n\v\f\r", ""},
        {"a", "a"},
        {"  ab  ", "ab"},
        {"a b", "a b"},
        {" \t\n\v\f\rab \t\n\v\f\r", "ab"},
        {"  a  b  ", "a  b"},
        // Neighbours of the white-space range and high bytes are kept.
        {"\x08"
         "a\x0e",
         "\x08"
         "a\x0e"},
        {"\x1f"
         "a\x1c",
         "\x1f"
         "a\x1c"},
        {"\xA0"
         "a\x85",
         "\xA0"
         "a\x85"},
        {" \xA0 ", "\xA0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The constructor without a count is enough, since no row contains a NUL.
        const String s(c.text.c_str());
        expectText(s.trim(), c.expected);
        expectText(s, c.text);
    }
}

TEST(StringDerive, TrimEachWhiteSpaceCharacter) {
    for (const char space : std::string(" \t\n\v\f\r")) {
        // Shown as a number because the characters themselves would be invisible in a failure
        // message.
        SCOPED_TRACE(static_cast<int>(space));
        // The s suffix matters: adding a char to a plain "x" literal would be pointer arithmetic.
        // The temporary text lives until the whole expression ends, so its pointer stays valid
        // while the String is built and trimmed.
        expectText(String((space + "x"s + space).c_str()).trim(), "x");
    }
}

// After a match the search resumes behind it in the original text: "aaa" matches "aa" at 0, goes
// on at 2 and keeps the last "a", giving "ba". The result may be longer than the source ("abab"
// becomes 8 characters) or shorter ("hello" becomes 3).
TEST(StringDerive, Replace) {
    struct Case {
        const char* text;
        const char* pattern;
        const char* replacement;
        std::string expected;
    };
    const Case cases[] = {
        {"a/b/c", "/", "\\", "a\\b\\c"},
        {"abc", "/", "\\", "abc"},
        {"", "a", "b", ""},
        {"abc", "abcd", "x", "abc"},
        {"/a/", "/", "\\", "\\a\\"},
        {"//", "/", "x", "xx"},
        {"abab", "ab", "-", "--"},
        // Left to right without overlap.
        {"aaa", "aa", "b", "ba"},
        {"aaaa", "aa", "b", "bb"},
        // A replacement that contains the pattern is not searched again.
        {"abc", "b", "bb", "abbc"},
        {"abab", "ab", "abab", "abababab"},
        {"xyx", "x", "xyx", "xyxyxyx"},
        {"abc", "abc", "", ""},
        {"a, b, c", ", ", ",", "a,b,c"},
        {"hello", "l", "", "heo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " '" + c.pattern + "' -> '" + c.replacement + "'");
        const String s(c.text);
        expectText(s.replace(String(c.pattern), String(c.replacement)), c.expected);
        expectText(s, c.text);
    }
}

// Parsing skips leading white space, takes one optional sign and stops at the first non-digit, so
// "0x1A" gives 0. Larger values keep their low 32 bits: 4294967338 is 2^32 + 42 and gives 42, and
// -2147483649 + 2^32 gives 2147483647. Text without digits gives 0, which cannot be told from a
// parsed zero.
TEST(StringConvert, ParseIntFollowsAtol) {
    struct Case {
        std::string text;
        std::int32_t expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"007", 7},
        {"", 0},
        {"abc", 0},
        {"  -17xyz", -17},
        {"+5", 5},
        {"-0", 0},
        {" \t\n\v\f\r12", 12},
        {"12 34", 12},
        {"12.9", 12},
        {"0x1A", 0},
        // One sign only, and directly in front of the digits.
        {"+-5", 0},
        {"--5", 0},
        {"- 5", 0},
        {"+", 0},
        {"-", 0},
        // A high byte is not white space.
        {"\xA0"
         "5",
         0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        // Beyond 32 bits the value wraps.
        {"2147483648", INT32_MIN},
        {"-2147483649", INT32_MAX},
        {"4294967295", -1},
        {"4294967296", 0},
        {"4294967338", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(String::parseInt(String(c.text.c_str())), c.expected);
    }
}

}  // namespace
