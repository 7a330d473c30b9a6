// The publisher's console's data: what fenwix-inbox answers to GET requests below /console/api/
// (docs/CONSOLE.md has the answers' shapes). Read-only: nothing a request holds reaches the
// store, and only GET (and HEAD, which nginx answers without the body) is taken.
#ifndef FENWIX_TOOLS_REPORT_INBOX_CONSOLE_H
#define FENWIX_TOOLS_REPORT_INBOX_CONSOLE_H

#include "ChecksLog.h"
#include "Inbox.h"
#include "ReportStore.h"

#include <string_view>

namespace inbox {

// Where nginx sends the console's requests; the worker passes every request below it here.
constexpr std::string_view kConsoleApiPath = "/console/api/";

class Console {
public:
    // checksLog is null when the worker was started without --checks-log.
    Console(ReportStore& store, ChecksLog* checksLog) : store_(store), checksLog_(checksLog) {}

    // 200 with JSON; 404 for a path it does not know, 405 for another method, 503 when the
    // store failed. Never throws.
    Response handle(const Request& request);

private:
    std::string reports();
    std::string versions();

    ReportStore& store_;
    ChecksLog* checksLog_;
};

}  // namespace inbox

#endif
