// The command line a program is started with gives back, under the usual parsing, exactly the
// arguments it was made of, whatever they hold.
#include "platform/win32/CommandLine.h"
#include "platform/win32/WideText.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

// Passing -1 as the length makes WideCharToMultiByte include the terminating null in its count, so
// the first call, with no buffer, returns the text's bytes plus one. The second call fills exactly
// that many, and pop_back then drops the null, which would otherwise make every comparison with an
// expected argument fail.
std::string narrow(const wchar_t* text) {
    std::string result(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr),
                       '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, result.data(), static_cast<int>(result.size()),
                        nullptr, nullptr);
    result.pop_back();
    return result;
}

// Splits the line as Windows itself does, which makes it an independent check of the quoting. When
// the split fails the pointer is null, the loop is skipped and the empty result differs from any
// row's arguments.
std::vector<std::string> parsed(const std::string& line) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(platform::wide(line).c_str(), &count);
    std::vector<std::string> result;
    for (int i = 0; arguments != nullptr && i < count; ++i) {
        result.push_back(narrow(arguments[i]));
    }
    // CommandLineToArgvW returns the pointers and the texts in one block, so a single LocalFree
    // releases them all. The arguments have been copied into result by then.
    LocalFree(arguments);
    return result;
}

// The name becomes the test's suffix, so it has to be unique and made of letters, digits and
// underscores only.
struct LineCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* line;
};

void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class CommandLine : public testing::TestWithParam<LineCase> {};

// The exact text and the round trip are checked separately: a line may parse back correctly and
// still be quoted differently from the row.
TEST_P(CommandLine, ParsesBackUnchanged) {
    const LineCase& row = GetParam();
    std::string line;
    ASSERT_TRUE(platform::commandLine(row.arguments, &line));
    EXPECT_EQ(row.line, line);
    EXPECT_EQ(row.arguments, parsed(line));
}

const char* const kProgram = "C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe";

// A run of backslashes is doubled only where a quote follows it. Two backslashes before an inner
// quote become five: four for the pair and one that escapes the quote. Two at the end of a quoted
// argument become four, so that the closing quote still closes.
INSTANTIATE_TEST_SUITE_P(
    Rows, CommandLine,
    testing::Values(
        LineCase{"plain_arguments_as_they_are",
                 {kProgram, "--app=http://x/?a=1&b=2", "--no-first-run"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" "
                 "--app=http://x/?a=1&b=2 --no-first-run"},
        LineCase{"spaces_and_tabs_quoted",
                 {kProgram, "--user-data-dir=C:\\Users\\a b\\Orvak\\browser", "a\tb"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" "
                 "\"--user-data-dir=C:\\Users\\a b\\Orvak\\browser\" \"a\tb\""},
        LineCase{"empty_argument_kept",
                 {kProgram, "", "x"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" \"\" x"},
        LineCase{"quote_escaped",
                 {kProgram, "a\"b", "\" --evil"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" \"a\\\"b\" "
                 "\"\\\" --evil\""},
        LineCase{"backslashes_before_a_quote_doubled",
                 {kProgram, "a\\\\\"b c"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" "
                 "\"a\\\\\\\\\\\"b c\""},
        LineCase{
            "trailing_backslashes_cannot_escape_the_closing_quote",
            {kProgram, "a b\\\\", "c"},
            "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" \"a b\\\\\\\\\" c"},
        LineCase{"backslashes_elsewhere_as_they_are",
                 {kProgram, "C:\\a\\\\b", "\\\\srv\\s x"},
                 "\"C:\\Program Files\\Microsoft\\Edge\\Application\\msedge.exe\" C:\\a\\\\b "
                 "\"\\\\srv\\s x\""}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
