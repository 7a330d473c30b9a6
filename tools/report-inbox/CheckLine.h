// One line of the update checks' log, as nginx writes it with
//     log_format fenwix_checks '$time_iso8601 $arg_g $arg_v';
// the time with the server's offset, then the game set and the version as the game sent them in
// its query (percent-encoded), with the bytes nginx does not log as they are written \xHH and an
// empty or missing argument written "-".
#ifndef FENWIX_TOOLS_REPORT_INBOX_CHECK_LINE_H
#define FENWIX_TOOLS_REPORT_INBOX_CHECK_LINE_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace inbox {

// The longest version counted; a longer one makes its line malformed, so that no client fills
// the table with junk of any length.
constexpr std::size_t kMaxVersionBytes = 64;

struct CheckLine {
    std::string gameSet;
    std::string version;
    // The day of the check in UTC, "YYYY-MM-DD", as the reports' days are.
    std::string day;
};

// The check a line records, or nothing for a malformed line: not three fields, a time that is
// not $time_iso8601's, an escape or percent sign that does not decode, a game set that is not
// decimal digits, a version missing, over kMaxVersionBytes, not UTF-8 or holding control
// characters. "+" in an argument is a space, as in any form-encoded query.
std::optional<CheckLine> readCheckLine(std::string_view line);

}  // namespace inbox

#endif
