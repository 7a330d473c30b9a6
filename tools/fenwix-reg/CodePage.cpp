/*
 * Converts between Windows-1252 bytes and UTF-16LE or UTF-8 by way of single code points. Both
 * decoders turn malformed input into kMalformed and hand each character to appendAnsi, the one
 * place where '?' is written and the replaced flag set. One table serves both directions, so they
 * cannot disagree.
 */
#include "CodePage.h"

#include <cstdint>

namespace regtool {
namespace {

// The characters of the bytes 0x80 to 0x9F; the rest of Windows-1252 is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// It has no byte in Windows-1252, so appendAnsi turns it into '?' and reports it with no case of
// its own.
constexpr char32_t kMalformed = 0xFFFD;

char32_t characterOf(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

// Searches the table backwards: 0x20AC is entry 0 and gives byte 0x80. U+0081 is found as itself,
// but U+0080 is not in the table and becomes '?'. The flag is only ever set here, so callers clear
// it first.
void appendAnsi(char32_t character, std::string* out, bool* replaced) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        *out += static_cast<char>(character);
        return;
    }
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == character) {
            *out += static_cast<char>(0x80 + i);
            return;
        }
    }
    *out += '?';
    *replaced = true;
}

}  // namespace

std::string ansiFromUtf16(const std::string& utf16, bool* replaced) {
    std::string out;
    *replaced = false;
    const auto unitAt = [&utf16](std::size_t i) {
        return static_cast<char16_t>(static_cast<unsigned char>(utf16[i]) |
                                     static_cast<unsigned char>(utf16[i + 1]) << 8);
    };
    for (std::size_t i = 0; i + 1 < utf16.size(); i += 2) {
        const char16_t unit = unitAt(i);
        char32_t character = unit;
        // A high and a low surrogate make one character, and so one '?': D83D DE00 gives 0x10000 +
        // 0xF400 + 0x200 = 0x1F600. A surrogate without its partner is malformed.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < utf16.size() && unitAt(i + 2) >= 0xDC00 &&
            unitAt(i + 2) < 0xE000) {
            character = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(i + 2) - 0xDC00);
            i += 2;
        } else if (unit >= 0xD800 && unit < 0xE000) {
            character = kMalformed;
        }
        appendAnsi(character, &out, replaced);
    }
    return out;
}

std::string ansiFromUtf8(const std::string& utf8, bool* replaced) {
    std::string out;
    *replaced = false;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80    ? 1
                           : lead >= 0xF0 ? 4
                           : lead >= 0xE0 ? 3
                           : lead >= 0xC0 ? 2
                                          : 0;
        // The shift keeps the lead byte's payload bits, 0x0F for a length of 3. E2 82 AC then
        // gives 2, 0x82 and 0x20AC.
        char32_t character = length == 1 ? lead : lead & (0x7F >> length);
        bool whole = length != 0 && i + length <= utf8.size();
        for (int k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            whole = (next & 0xC0) == 0x80;
            character = character << 6 | (next & 0x3F);
        }
        // The smallest character each length may encode, indexed by length; C0 80 would give 0,
        // below 0x80, and is refused as overlong.
        constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (!whole || character < kSmallest[length] || character > 0x10FFFF ||
            (character >= 0xD800 && character < 0xE000)) {
            appendAnsi(kMalformed, &out, replaced);
            ++i;
            continue;
        }
        appendAnsi(character, &out, replaced);
        i += length;
    }
    return out;
}

std::string utf16FromAnsi(const std::string& ansi) {
    std::string out;
    out.reserve(ansi.size() * 2);
    for (const char c : ansi) {
        const char32_t character = characterOf(static_cast<unsigned char>(c));
        // Low byte first. No character of the code page exceeds 0xFFFF, so two bytes always do:
        // 0x80 becomes AC 20.
        out += static_cast<char>(character & 0xFF);
        out += static_cast<char>(character >> 8);
    }
    return out;
}

}  // namespace regtool
