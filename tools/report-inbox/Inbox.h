// What the inbox answers to one request that nginx passes on. HTTP itself (parsing, TLS, the
// size and rate limits in front) is nginx's; this sees the method, the content type, the length
// nginx announces and the body.
#ifndef FENWIX_TOOLS_REPORT_INBOX_INBOX_H
#define FENWIX_TOOLS_REPORT_INBOX_INBOX_H

#include "ReportStore.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace inbox {

// nginx's client_max_body_size for the report address and this check, the same figure.
constexpr std::size_t kDefaultMaxBodyBytes = 64 * 1024;

struct Request {
    std::string method;
    // The path nginx matched (DOCUMENT_URI): decoded, without the query.
    std::string path;
    std::string contentType;
    // What CONTENT_LENGTH says; -1 when it is missing or not a number.
    long long contentLength = -1;
    // Reads the body once contentLength has been accepted; returns fewer bytes than announced
    // when the connection ended early.
    std::function<std::string(std::size_t)> readBody;
};

struct Response {
    int status = 200;
    std::string reason;
    std::string text;
    std::string contentType = "text/plain";
    // Header lines besides the status and the type, each "Name: value".
    std::vector<std::string> headers;
};

class Inbox {
public:
    Inbox(ReportStore& store, std::size_t maxBodyBytes) : store_(store), maxBody_(maxBodyBytes) {}

    // 200 only once the report is committed to the store; 503 when the store failed; 4xx for a
    // request that carries no report the inbox takes. Never throws.
    Response handle(const Request& request);

private:
    ReportStore& store_;
    std::size_t maxBody_;
};

// The current time as stored: "YYYY-MM-DDTHH:MM:SSZ", UTC.
std::string utcNow();

}  // namespace inbox

#endif
