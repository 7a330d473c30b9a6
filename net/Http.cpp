#include "net/Http.h"

#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Limits.h"

#include <limits>

namespace net {
namespace {

const char* const kScheme = "http://";
const char* const kSecureScheme = "https://";
const char* const kHexDigits = "0123456789ABCDEF";

}  // namespace

bool urlSplit(const core::String& url, Url* parts) {
    const core::String lower = url.toLowerCase();
    const bool secure = lower.startsWith(kSecureScheme);
    if (!secure && !lower.startsWith(kScheme)) {
        return false;
    }
    core::String rest = url.substring(secure ? 8 : 7);
    parts->secure = secure;
    parts->port = secure ? 443 : 80;
    parts->host = core::String();
    const std::int32_t colon = rest.indexOf(":");
    if (colon >= 0) {
        parts->host = rest.substring(0, colon);
        rest = rest.substring(colon + 1);
        const std::int32_t slash = rest.indexOf("/");
        if (slash >= 0) {
            parts->port = core::String::parseInt(rest.substring(0, slash));
            rest = rest.substring(slash);
        } else {
            // "http://host:8080": the rest is the port.
            parts->port = core::String::parseInt(rest);
            rest = "/";
        }
    } else {
        const std::int32_t slash = rest.indexOf("/");
        if (slash >= 0) {
            parts->host = rest.substring(0, slash);
            rest = rest.substring(slash);
        } else {
            // "http://host": the rest is the host.
            parts->host = rest;
            rest = "/";
        }
    }
    parts->path = rest;
    return true;
}

std::string urlEncode(std::string text) {
    std::string encoded;
    for (const char* p = text.c_str(); *p != '\0'; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            encoded += static_cast<char>(c);
        } else if (c == ' ') {
            encoded += '+';
        } else {
            encoded += '%';
            encoded += kHexDigits[c >> 4];
            encoded += kHexDigits[c & 0xF];
        }
    }
    return encoded;
}

core::String getRequest(const core::String& target, const core::String& host) {
    core::String request("GET ");
    return request.append(target)
        .append(" HTTP/1.1\r\nconnection: close\r\nhost: ")
        .append(host)
        .append("\r\n\r\n");
}

std::int64_t parseNumber(const core::String& text) {
    const char* p = text.c_str();
    const char* const end = p + text.length();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) {
        ++p;
    }
    const bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) {
        ++p;
    }
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; ++p) {
        const int digit = *p - '0';
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

void readResponseHead(core::SocketInputStream& in, ResponseHead* head) {
    in.setReadLimit(kMaxHeadBytes);
    head->statusLine = in.readLine();
    for (core::String line = head->statusLine; line.length() != 0;) {
        line = in.readLine();
        if (line.toLowerCase().startsWith("content-length:")) {
            head->contentLength = parseNumber(line.substring(15));
        }
    }
    in.setReadLimit(core::SocketInputStream::kNoReadLimit);
}

bool postForm(std::string data, std::string url, const std::string& pinnedCa) {
    Url parts;
    if (!urlSplit(url.c_str(), &parts)) {
        return false;
    }
    const std::string encoded = urlEncode(data);
    Exchange exchange;
    if (!exchange.connect(parts, pinnedCa)) {
        return false;
    }
    core::String request("POST ");
    request.append(parts.path)
        .append(" HTTP/1.1\r\nconnection: close\r\nhost: ")
        .append(parts.host)
        .append(
            "\r\nContent-Type: application/x-www-form-urlencoded\r\nCache-Control: no-cache\r\n"
            "User-Agent: Orvak HTTPProtocol\r\nContent-Length: ")
        .append(static_cast<int>(encoded.size() + 5))
        .append("\r\n\r\ndata=")
        .append(encoded.c_str());
    exchange.send(request);
    ResponseHead head;
    try {
        readResponseHead(exchange.input(), &head);
        if (head.contentLength > 0) {
            discardBody(exchange.input(), head.contentLength);
        }
    } catch (const core::Exception&) {
        // The end of the data, a limit or a time-out ends the reading; the status line, if it
        // came, decides.
    }
    return head.statusLine.toUpperCase().endsWith("200 OK");
}

}  // namespace net
