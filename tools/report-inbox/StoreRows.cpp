/*
 * Translates between a report and the flat list of cells that the stores bind and read. Both
 * directions depend on position alone, so a column added or moved in the SQL must be changed in
 * both functions here.
 */
#include "StoreRows.h"

#include <algorithm>
#include <cstddef>

namespace inbox {

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += text.empty() ? "" : "\n";
        text += line;
    }
    return text;
}

// Undoes joinLines: "a\nb" gives "a" and "b". Without a further newline, min turns npos into the
// text's end, and the loop then stops. An empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

std::vector<Cell> insertParameters(const StoredReport& report) {
    const ReportFields& f = report.fields;
    return {report.receivedAt,    f.heading,    f.product,   f.skinnedGame, f.processVersion,
            f.systemException,    f.errorCount, f.osVersion, f.customText,  report.signature,
            joinLines(f.problems)};
}

StoredReport reportFromRow(std::int64_t id, const std::vector<Cell>& cells) {
    StoredReport report;
    report.id = id;
    // at() throws std::out_of_range when the row has fewer than 12 cells. Columns declared NOT
    // NULL become plain strings; the other fields stay empty cells when NULL.
    report.receivedAt = cells.at(0).value_or("");
    ReportFields& f = report.fields;
    f.heading = cells.at(1);
    f.product = cells.at(2);
    f.skinnedGame = cells.at(3);
    f.processVersion = cells.at(4);
    f.systemException = cells.at(5);
    f.errorCount = cells.at(6);
    f.osVersion = cells.at(7);
    f.customText = cells.at(8);
    report.signature = cells.at(9).value_or("");
    f.problems = splitLines(cells.at(10).value_or(""));
    report.raw = cells.at(11).value_or("");
    return report;
}

}  // namespace inbox
