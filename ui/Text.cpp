/*
 * Converts the toolkit's 8-bit texts to UTF-8 and does the arithmetic that depends on their
 * encoding. The functions that convert or step through a text judge it as a whole with isUtf8(),
 * so one invalid sequence makes all of it count as Latin-1, and offsets and conversion agree on
 * that choice.
 */
#include "ui/Text.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace ui {

namespace {

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF, and no NUL byte (a text
// with one is not a game's own UTF-8 text).
bool isUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        if (lead == 0) {
            return false;
        }
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t code;
        std::uint32_t smallest;
        if ((lead & 0xE0) == 0xC0) {
            // smallest is the lowest code that needs this length. C0 AF decodes to 0x2F, below
            // 0x80, and is refused as overlong.
            length = 2, code = lead & 0x1F, smallest = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, smallest = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, smallest = 0x10000;
        } else {
            return false;
        }
        // Tested before the loop below, so a sequence cut off by the end of the text is not read
        // past it.
        if (text.size() - i < length) {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (!continuationByte(text[i + k])) {
                return false;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

std::string toUtf8(const std::string& text) {
    if (isUtf8(text)) {
        return text;
    }
    std::string utf8;
    utf8.reserve(text.size() * 2);
    for (const unsigned char c : text) {
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            // A Latin-1 byte becomes two: 0xE9 gives 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::size_t utf8Offset(const std::string& text, std::size_t offset) {
    offset = std::min(offset, text.size());
    if (isUtf8(text)) {
        return offset;
    }
    std::size_t converted = offset;
    for (std::size_t i = 0; i < offset; ++i) {
        // Bytes from 0x80 up take two bytes in UTF-8, so offset 4, just after the 0xE9 of a
        // Latin-1 "caf\xE9", becomes 5.
        converted += static_cast<unsigned char>(text[i]) >= 0x80 ? 1 : 0;
    }
    return converted;
}

std::size_t nextCharacter(const std::string& text, std::size_t offset) {
    if (offset >= text.size()) {
        return text.size();
    }
    ++offset;
    if (isUtf8(text)) {
        while (offset < text.size() && continuationByte(text[offset])) {
            ++offset;
        }
    }
    return offset;
}

std::size_t previousCharacter(const std::string& text, std::size_t offset) {
    if (offset == 0) {
        return 0;
    }
    // Clamped before the subtraction, so an offset past the end steps to the last character.
    offset = std::min(offset, text.size()) - 1;
    if (isUtf8(text)) {
        while (offset > 0 && continuationByte(text[offset])) {
            --offset;
        }
    }
    return offset;
}

Caption parseCaption(const std::string& text, bool prefixes) {
    Caption caption;
    if (!prefixes) {
        caption.utf8 = toUtf8(text);
        return caption;
    }
    std::string plain;
    int mnemonicAt = -1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An ampersand at the very end has nothing to mark and stays in the text. Of several
        // marked letters the first is the mnemonic; the other marks are just dropped.
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && mnemonicAt < 0) {
                mnemonicAt = static_cast<int>(plain.size());
            }
        }
        plain += text[i];
    }
    caption.utf8 = toUtf8(plain);
    if (mnemonicAt >= 0) {
        // "Caf\xE9 &Yes" has its Y at byte 5 of plain but at byte 6 of the UTF-8 caption.
        caption.mnemonicOffset = static_cast<int>(utf8Offset(plain, mnemonicAt));
        const unsigned char letter = static_cast<unsigned char>(plain[mnemonicAt]);
        // A marked character that is no letter or digit is still underlined but answers no key.
        caption.mnemonic = std::isalnum(letter) ? static_cast<char>(std::tolower(letter)) : 0;
    }
    return caption;
}

int compareIgnoringCase(const std::string& a, const std::string& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const int left = std::tolower(static_cast<unsigned char>(a[i]));
        const int right = std::tolower(static_cast<unsigned char>(b[i]));
        if (left != right) {
            return left - right;
        }
    }
    // When one text begins with the other, the shorter sorts first.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

}  // namespace ui
