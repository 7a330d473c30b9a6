#include "core/String.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using core::String;

// An index error ends the process with status 1 after writing exactly one diagnostic; the
// regular expressions are anchored so that nothing else may appear on standard error.
struct IndexErrorCase {
    const char* name;
    const char* text;
    void (*access)(String&);
    const char* diagnostic;
};

void PrintTo(const IndexErrorCase& c, std::ostream* os) {
    *os << c.name;
}

class StringIndexDeathTest : public ::testing::TestWithParam<IndexErrorCase> {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_P(StringIndexDeathTest, WritesDiagnosticAndExits) {
    const IndexErrorCase& c = GetParam();
    String s(c.text);
    EXPECT_EXIT(c.access(s), ::testing::ExitedWithCode(1), c.diagnostic);
}

const IndexErrorCase kIndexErrorCases[] = {
    {"CharAtLength", "hello", [](String& s) { (void)s.charAt(5); },
     "^Index Out Of Bounds Exception at \\[5\\] in:\nhello\n$"},
    {"CharAtOnEmpty", "", [](String& s) { (void)s.charAt(0); },
     "^Index Out Of Bounds Exception at \\[0\\] in:\n\n$"},
    {"CharAtLargestPosition", "hello", [](String& s) { (void)s.charAt(UINT32_MAX); },
     "^Index Out Of Bounds Exception at \\[4294967295\\] in:\nhello\n$"},
    {"AtLength", "hello", [](String& s) { s.at(5) = 'x'; },
     "^Index Out Of Bounds Exception at \\[5\\] in:\nhello\n$"},
    {"SubstringEndPastLength", "hello", [](String& s) { (void)s.substring(0, 6); },
     "^Index Out Of Bounds Exception w/ substring\\(0,6\\]:\nhello\n$"},
    // The diagnostic shows the positions after the exchange, the smaller first.
    {"SubstringExchanged", "hello", [](String& s) { (void)s.substring(6, 0); },
     "^Index Out Of Bounds Exception w/ substring\\(0,6\\]:\nhello\n$"},
    // substring(start) with start past the end exchanges start and length.
    {"SubstringStartPastLength", "hello", [](String& s) { (void)s.substring(7); },
     "^Index Out Of Bounds Exception w/ substring\\(5,7\\]:\nhello\n$"},
    {"SubstringLargestEnd", "hello", [](String& s) { (void)s.substring(1, UINT32_MAX); },
     "^Index Out Of Bounds Exception w/ substring\\(1,4294967295\\]:\nhello\n$"},
};

INSTANTIATE_TEST_SUITE_P(Positions, StringIndexDeathTest, ::testing::ValuesIn(kIndexErrorCases),
                         [](const ::testing::TestParamInfo<IndexErrorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
