// An error report as the inbox reads it: the fields of the library's report text, each as text
// that is valid UTF-8, and what could not be read. The text itself is kept beside them as it
// came, so nothing of a report that reads badly is lost.
#ifndef FENWIX_TOOLS_REPORT_INBOX_REPORT_FIELDS_H
#define FENWIX_TOOLS_REPORT_INBOX_REPORT_FIELDS_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace inbox {

// A field's line longer than this is cut there (the whole text stays in the raw report).
constexpr std::size_t kMaxFieldBytes = 1024;

struct ReportFields {
    // Empty optionals are lines the report did not have.
    std::optional<std::string> heading;
    std::optional<std::string> product;
    std::optional<std::string> skinnedGame;
    std::optional<std::string> processVersion;
    std::optional<std::string> systemException;
    std::optional<std::string> errorCount;
    std::optional<std::string> osVersion;
    std::optional<std::string> customText;
    // One sentence per thing that did not read as the library writes it; empty for a report
    // that read cleanly.
    std::vector<std::string> problems;
};

// Reads the report text (the decoded form field). Never throws for any bytes.
ReportFields readReport(std::string_view text);

// text when it is UTF-8 without NUL; otherwise each byte read as Latin-1 and NUL as U+FFFD.
// Sets *converted when it changed anything.
std::string asUtf8(std::string_view text, bool* converted);

}  // namespace inbox

#endif
