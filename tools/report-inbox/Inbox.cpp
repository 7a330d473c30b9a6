/*
 * Takes one posted report and stores it. handle checks method, type and length before it calls
 * readBody, so a request refused on its headers has no body read. Then the form field is parsed,
 * signed and stored in that order, and the answer names the id only after add has returned. An
 * exception on that way becomes a 503 that asks for the report again.
 */
#include "Inbox.h"

#include "FormData.h"
#include "ReportFields.h"
#include "Signature.h"

#include <array>
#include <cctype>
#include <ctime>
#include <exception>
#include <iostream>

namespace inbox {

namespace {

Response answer(int status, const char* reason, const std::string& text) {
    return Response{status, reason, text + "\n", "text/plain", {}};
}

// The media type without parameters, in lower case.
std::string mediaType(const std::string& contentType) {
    // Without ";" find gives npos and the whole text is taken.
    std::string type = contentType.substr(0, contentType.find(';'));
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t')) {
        type.pop_back();
    }
    for (char& c : type) {
        // tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return type;
}

}  // namespace

std::string utcNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // gmtime_r fills the caller's struct and so shares no static buffer with other calls.
    gmtime_r(&now, &parts);
    std::array<char, 32> text{};
    // ConsoleSchema.h takes the first ten characters as the day, so the format must keep its
    // shape.
    std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text.data();
}

Response Inbox::handle(const Request& request) {
    if (request.method != "POST") {
        Response refused = answer(405, "Method Not Allowed", "reports are posted");
        refused.headers.emplace_back("Allow: POST");
        return refused;
    }
    if (mediaType(request.contentType) != "application/x-www-form-urlencoded") {
        return answer(415, "Unsupported Media Type",
                      "a report is a form: application/x-www-form-urlencoded");
    }
    if (request.contentLength < 0) {
        return answer(411, "Length Required", "no Content-Length");
    }
    // The cast relies on the test above: -1 would turn into a huge unsigned number.
    if (static_cast<unsigned long long>(request.contentLength) > maxBody_) {
        return answer(413, "Payload Too Large",
                      "a report is at most " + std::to_string(maxBody_) + " bytes");
    }
    const auto length = static_cast<std::size_t>(request.contentLength);
    const std::string body = request.readBody(length);
    // A body cut short is refused, so no partial report is stored.
    if (body.size() != length) {
        return answer(400, "Bad Request", "the body ended before its length");
    }
    const std::optional<std::string> data = formField(body, "data");
    if (!data) {
        return answer(400, "Bad Request", "no form field data");
    }
    if (data->empty()) {
        return answer(400, "Bad Request", "the form field data is empty");
    }
    try {
        StoredReport report;
        report.receivedAt = utcNow();
        report.fields = readReport(*data);
        // A report without custom text is signed as an empty text, so it still gets a signature to
        // be grouped by.
        report.signature = signatureOf(report.fields.customText.value_or(""));
        // The text is kept as received in the field, beside what readReport made of it.
        report.raw = *data;
        const std::int64_t id = store_.add(report);
        return answer(200, "OK", "report " + std::to_string(id) + " stored");
    } catch (const std::exception& error) {
        std::cerr << "fenwix-inbox: report not stored: " << error.what() << std::endl;
        return answer(503, "Service Unavailable", "report not stored; send it again later");
    }
}

}  // namespace inbox
