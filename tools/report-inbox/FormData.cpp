/*
 * Decodes form text in one pass that cannot fail. formField cuts the body at "&" and "=" while it
 * is still encoded and decodes the parts afterwards, so an encoded separator such as %26 stays
 * within its value. hexByte is shared with CheckLine.cpp.
 */
#include "FormData.h"

#include <algorithm>
#include <cstddef>

namespace inbox {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (const int byte = c == '%' ? hexByte(text, i + 1) : -1; byte >= 0) {
            // "A%42+C" becomes "AB C", while the "%" of "50%" falls through to the last branch.
            out += static_cast<char>(byte);
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

int hexByte(std::string_view text, std::size_t at) {
    // The length is tested first, so neither digit is read beyond the end.
    if (at + 1 >= text.size() || hexValue(text[at]) < 0 || hexValue(text[at + 1]) < 0) {
        return -1;
    }
    return hexValue(text[at]) * 16 + hexValue(text[at + 1]);
}

std::optional<std::string> formField(std::string_view body, std::string_view name) {
    std::size_t at = 0;
    while (at <= body.size()) {
        const std::size_t end = std::min(body.find('&', at), body.size());
        const std::string_view pair = body.substr(at, end - at);
        const std::size_t equals = pair.find('=');
        // Without "=", equals is npos and the whole pair is the key.
        const std::string_view key = pair.substr(0, equals);
        if (decode(key) == name) {
            // A field without "=" is found but empty, which callers can tell from a missing one.
            return equals == std::string_view::npos ? std::string()
                                                    : decode(pair.substr(equals + 1));
        }
        at = end + 1;
    }
    return std::nullopt;
}

}  // namespace inbox
