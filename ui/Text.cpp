#include "ui/Text.h"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace ui {

namespace {

bool isUtf8(const std::string& text) {
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

bool continuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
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
        caption.mnemonicOffset = static_cast<int>(utf8Offset(plain, mnemonicAt));
        const unsigned char letter = static_cast<unsigned char>(plain[mnemonicAt]);
        caption.mnemonic = std::isalnum(letter) ? static_cast<char>(std::tolower(letter)) : 0;
    }
    return caption;
}

}  // namespace ui
