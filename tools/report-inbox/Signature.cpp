/*
 * Turns a report's custom text into a short key by which reports can be grouped. The text is
 * normalised in one pass from left to right, then hashed. The order of the tests in that pass
 * matters: addresses are tried before plain numbers, which would otherwise break them up. A change
 * to a rule here gives new reports other signatures than those already stored for the same fault.
 */
#include "Signature.h"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <stdexcept>

namespace inbox {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isHexDigit(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Letters, digits and '_' hold a word together, so "item42" stays one word ending in a number.
bool isWordChar(char c) {
    return isHexDigit(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_';
}

}  // namespace

std::string normaliseCustomText(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    bool pendingSpace = false;
    // A space is held back until a piece follows it, so white space at either end leaves nothing
    // behind.
    const auto emit = [&](std::string_view piece) {
        if (pendingSpace && !out.empty()) {
            out += ' ';
        }
        pendingSpace = false;
        out += piece;
    };
    while (at < text.size()) {
        const char c = text[at];
        if (isSpace(c)) {
            pendingSpace = true;
            ++at;
            continue;
        }
        const bool wordStart = at == 0 || !isWordChar(text[at - 1]);
        // A digit must follow the x: "0x1F" becomes "<addr>", while "0xg" goes on to the number
        // rule and becomes "<n>xg".
        if (c == '0' && at + 2 < text.size() && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
            isHexDigit(text[at + 2])) {
            at += 2;
            while (at < text.size() && isHexDigit(text[at])) {
                ++at;
            }
            emit("<addr>");
            continue;
        }
        if (wordStart && isHexDigit(c)) {
            std::size_t end = at;
            bool decimal = false;
            while (end < text.size() && isHexDigit(text[end])) {
                decimal = decimal || isDigit(text[end]);
                ++end;
            }
            const bool wordEnds = end == text.size() || !isWordChar(text[end]);
            // "0045f3a1" becomes "<addr>"; "deadbeef" has no decimal digit and stays a word, and
            // "1234567" is too short and becomes "<n>".
            if (wordEnds && decimal && end - at >= 8) {
                emit("<addr>");
                at = end;
                continue;
            }
        }
        if (isDigit(c)) {
            while (at < text.size() && isDigit(text[at])) {
                ++at;
            }
            emit("<n>");
            continue;
        }
        emit(std::string_view(&text[at], 1));
        ++at;
    }
    return out;
}

std::string signatureOf(std::string_view customText) {
    // A repeated call returns 1, so just a negative result is a failure.
    if (sodium_init() < 0) {
        throw std::runtime_error("libsodium cannot be initialised");
    }
    const std::string normal = normaliseCustomText(customText);
    std::array<unsigned char, 16> hash{};
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(normal.data()), normal.size(),
                       nullptr, 0);
    // 16 bytes give 32 digits, and sodium_bin2hex also writes a closing zero.
    std::array<char, 33> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return std::string(hex.data(), 32);
}

}  // namespace inbox
