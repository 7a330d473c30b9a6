/*
 * Edits a byte string at a caret that is kept between 0 and the text's length. Keys arrive through
 * key(), which moves the caret, erases a whole character or inserts what accepts() lets through.
 * The display functions turn text and offsets into what is drawn.
 */
#include "ui/EditModel.h"

#include "ui/Styles.h"
#include "ui/Text.h"

#include <algorithm>
#include <cctype>

namespace ui {

void EditModel::setText(std::string text) {
    text_ = std::move(text);
    caret_ = std::min(caret_, text_.size());
}

void EditModel::setMaxLength(int n) {
    // The desktop's edit fields read a limit of 0 as their largest one.
    maxLength_ = n > 0 ? static_cast<std::size_t>(n) : kLargestLimit;
}

void EditModel::moveCaretTo(std::size_t offset) {
    caret_ = std::min(offset, text_.size());
}

// Typed text is taken whole or not at all: with 4 bytes present and a limit of 5, a two-byte
// character is refused. The test for empty is needed because all_of is true for an empty string.
// Bytes from 0x80 up count as printable, which the unsigned cast ensures where char is signed.
bool EditModel::accepts(const std::string& typed) const {
    const bool printable = !typed.empty() && std::all_of(typed.begin(), typed.end(), [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte != 0x7F;
    });
    const bool digits = std::all_of(typed.begin(), typed.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
    return (style_ & ES_READONLY) == 0 && printable && ((style_ & ES_NUMBER) == 0 || digits) &&
           text_.size() + typed.size() <= maxLength_;
}

bool EditModel::key(const KeyEvent& event) {
    const bool writable = (style_ & ES_READONLY) == 0;
    caret_ = std::min(caret_, text_.size());
    switch (event.key) {
        case Key::Left:
            caret_ = previousCharacter(text_, caret_);
            return true;
        case Key::Right:
            caret_ = nextCharacter(text_, caret_);
            return true;
        case Key::Home:
            caret_ = 0;
            return true;
        case Key::End:
            caret_ = text_.size();
            return true;
        case Key::Backspace:
            if (writable && caret_ > 0) {
                // Steps back over a whole character: in valid UTF-8 "aé" with the caret at 3, from
                // is 1 and two bytes go.
                const std::size_t from = previousCharacter(text_, caret_);
                text_.erase(from, caret_ - from);
                caret_ = from;
            }
            return true;
        case Key::Delete:
            if (writable && caret_ < text_.size()) {
                text_.erase(caret_, nextCharacter(text_, caret_) - caret_);
            }
            return true;
        default:
            if (!accepts(event.text)) {
                return false;
            }
            text_.insert(caret_, event.text);
            caret_ += event.text.size();
            return true;
    }
}

std::string EditModel::displayText() const {
    if ((style_ & ES_PASSWORD) != 0) {
        return std::string(text_.size(), '*');
    }
    return toUtf8(text_);
}

// A password shows one star per byte, so offsets match; other text is converted, which can shift
// them.
std::size_t EditModel::displayOffset(std::size_t offset) const {
    return (style_ & ES_PASSWORD) != 0 ? offset : utf8Offset(text_, offset);
}

}  // namespace ui
