// What the console's tests share: reports of several game sets and days put straight into a
// store, and a log of update checks as nginx writes it, with what the console must show of both.
#ifndef FENWIX_TESTS_INBOX_CONSOLE_POSIX_FIXTURE_H
#define FENWIX_TESTS_INBOX_CONSOLE_POSIX_FIXTURE_H

#include "ReportFields.h"
#include "ReportStore.h"
#include "Signature.h"
#include "inbox_posix_fixture.h"

#include <fstream>
#include <string>
#include <vector>

namespace fenwix_test {

// Text that would run script if the page took it for markup.
constexpr const char* kHostileText =
    "<img src=x onerror=\"document.title='taken'\">\n</pre><script>document.title='taken'"
    "</script>";

struct SeededReport {
    const char* product;
    const char* customText;
    const char* receivedAt;
};

// Oldest first; ids follow this order. Game set 12 has three reports of one fault over two days.
inline const std::vector<SeededReport>& seededReports() {
    static const std::vector<SeededReport> reports = {
        {"12", kHostileText, "2026-12-30T12:00:00Z"},
        {"12", "Access violation at 0x0040a1f2 in round 3", "2027-01-01T08:00:00Z"},
        {"12", "Access violation at 0x7ffe0010 in round 12", "2027-01-01T09:30:00Z"},
        {"99", "Division by zero in scoring", "2027-01-02T09:00:00Z"},
        {"12", "Access violation at 0x00000004 in round 1", "2027-01-02T10:00:00Z"},
        {"12", "Out of memory loading sprites.dat", "2027-01-02T11:00:00Z"},
        {nullptr, "hello world", "2027-01-02T13:00:00Z"},
    };
    return reports;
}

// Stores the seeded reports, each as the inbox stores a posted one; a report without a game set
// is text that is no report at all.
inline void seedReports(const TestStore& store) {
    const std::unique_ptr<inbox::ReportStore> reports = store.open();
    for (const SeededReport& seeded : seededReports()) {
        inbox::StoredReport report;
        report.receivedAt = seeded.receivedAt;
        report.raw = seeded.product != nullptr ? libraryReport(seeded.product, seeded.customText)
                                               : seeded.customText;
        report.fields = inbox::readReport(report.raw);
        report.signature = inbox::signatureOf(report.fields.customText.value_or(""));
        reports->add(report);
    }
}

// Update checks as nginx logs them, two malformed lines among them. Game set 70: version 1.0
// asked 3 times, 1.1 4 times; game set 71: 2.0.5 once.
inline void seedChecksLog(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << "2026-12-31T10:00:00+00:00 70 %31%2E%30\n"
           "2026-12-31T10:05:00+00:00 70 %31%2E%30\n"
           "2027-01-01T10:00:00+00:00 70 %31%2E%30\n"
           "2027-01-01T11:00:00+00:00 70 %31%2E%31\n"
           "2027-01-01T11:01:00+00:00 70 %31%2E%31\n"
           "2027-01-01T11:02:00+00:00 70 %31%2E%31\n"
           "2027-01-02T00:30:00+01:00 70 %31%2E%31\n"
           "2027-01-02T10:00:00+00:00 71 %32%2E%30%2E%35\n"
           "garbage\n"
           "2027-01-02T10:00:00+00:00 - -\n";
}
constexpr int kSeededCheckLines = 10;
constexpr int kSeededMalformedLines = 2;

}  // namespace fenwix_test

#endif
