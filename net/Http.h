// The pieces every HTTP exchange of the library shares: hand-built HTTP/1.1 requests over a
// core::Socket, one connection per exchange, "connection: close", a body read only as the
// Content-Length bytes a response announces. No redirects, no chunked bodies, no retries; the
// time-outs and size limits are those of net/Limits.h. An "https://" address is the same
// exchange through TLS (net/TlsChannel.h), its certificate checked as platform/TlsSession.h
// says.
#ifndef FENWIX_NET_HTTP_H
#define FENWIX_NET_HTTP_H

#include "core/Socket.h"
#include "core/String.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace net {

// The moment by which an exchange must be over; one still under way then fails.
using Deadline = std::chrono::steady_clock::time_point;

struct Url {
    core::String host;
    int port = 80;
    // "https://": the exchange goes through TLS.
    bool secure = false;
    // From the first slash after the host or port to the end, query included.
    core::String path;
};

// Splits an "http://" or "https://" URL (the scheme in any case). False for any other scheme.
// The first colon after the scheme separates the port, which is 80 without one (443 for
// "https://"). A URL without a path ("http://host", "http://host:8080") gets the path "/".
bool urlSplit(const core::String& url, Url* parts);

// The form encoding: letters stay, a space becomes "+", every other byte "%XX" (upper-case
// hexadecimal). The text ends at its first NUL.
std::string urlEncode(std::string text);

// "GET <target> HTTP/1.1", "connection: close" and "host: <host>", each ended by CR LF, then the
// empty line.
core::String getRequest(const core::String& target, const core::String& host);

// Decimal as String::parseInt reads it (leading white space, an optional sign, digits up to the
// first other character, 0 without digits), but 64 bits wide and never wrapping: more digits
// than fit give the largest value, or its negative.
std::int64_t parseNumber(const core::String& text);

struct ResponseHead {
    core::String statusLine;
    // 0 when the head announces none; the last Content-Length line wins.
    std::int64_t contentLength = 0;
};

// Reads the status line and the header lines up to the first empty one, at most kMaxHeadBytes
// in all; afterwards the stream has no read limit. Throws EOFException when the connection or
// that limit ends the head first (what was read so far is in head), and what the stream throws
// when it runs out of time.
void readResponseHead(core::SocketInputStream& in, ResponseHead* head);

// Posts one form field, data, to url. True when the connection was made and the status line
// ends with "200 OK" (in any case). An "https://" url is trusted as Exchange::connect says, with
// pinnedCa. Never throws.
bool postForm(std::string data, std::string url, const std::string& pinnedCa = std::string());

}  // namespace net

#endif
