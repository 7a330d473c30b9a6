// Texts of the toolkit are 8-bit strings; what is drawn is UTF-8.
#ifndef FENWIX_UI_TEXT_H
#define FENWIX_UI_TEXT_H

#include <string>

namespace ui {

// text as UTF-8: unchanged when it already is valid UTF-8 (a Linux game's own texts), else read
// as Latin-1 (the 8-bit code page of the desktop this design comes from).
std::string toUtf8(const std::string& text);

// A control's caption with its mnemonic: "&Yes" is drawn "Yes" with the Y underlined and answers
// the key y; "&&" is one ampersand.
struct Caption {
    std::string utf8;
    // Byte offset of the mnemonic letter in utf8, or -1.
    int mnemonicOffset = -1;
    // The mnemonic letter in lower case, or 0.
    char mnemonic = 0;
};
Caption parseCaption(const std::string& text, bool prefixes);

// Where byte offset of text lands in toUtf8(text).
std::size_t utf8Offset(const std::string& text, std::size_t offset);
// The offset of the character after, or before, the one at offset: a UTF-8 sequence when text is
// valid UTF-8, else one byte. Stays within 0 and text.size().
std::size_t nextCharacter(const std::string& text, std::size_t offset);
std::size_t previousCharacter(const std::string& text, std::size_t offset);

// Compares a and b as the C library's case-blind comparison does in the C locale: ASCII letters
// without case, bytes by value. Negative, 0 or positive.
int compareIgnoringCase(const std::string& a, const std::string& b);

}  // namespace ui

#endif
