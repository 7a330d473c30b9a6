// The text of a window and, for an edit field, its caret and typing rules: typed characters go in
// at the caret up to the length limit, ES_NUMBER fields take digits only, ES_READONLY fields take
// nothing, ES_PASSWORD fields show one '*' per byte; Delete, Backspace, Left, Right, Home and End
// act on whole characters (UTF-8 sequences when the text is valid UTF-8, else bytes).
//
// A plain value owned by its window's state and used on the frame's thread only. It does not do
// selection, clipboard, undo or scrolling, and it does not draw.
#ifndef FENWIX_UI_EDIT_MODEL_H
#define FENWIX_UI_EDIT_MODEL_H

#include "ui/Event.h"

#include <cstddef>
#include <string>

namespace ui {

class EditModel {
public:
    // The largest limit, which is also what a limit of 0 or less stands for.
    static constexpr std::size_t kLargestLimit = 32767;

    // style: the field's ES_ bits (0 for windows that are not edit fields).
    explicit EditModel(int style = 0) : style_(style) {}

    const std::string& text() const { return text_; }
    std::size_t caret() const { return caret_; }
    std::size_t maxLength() const { return maxLength_; }

    // Replaces the whole text, which is not cut to the limit; the caret stays where it was, as far
    // as the new text reaches.
    void setText(std::string text);
    // At most n bytes can be typed; text already there stays.
    void setMaxLength(int n);
    // offset is a byte offset; one past the text puts the caret at its end.
    void moveCaretTo(std::size_t offset);
    void moveCaretToEnd() { caret_ = text_.size(); }

    // Applies a key pressed while the field has the focus. False when it changed nothing and the
    // field need not be shown again (a refused character); true otherwise, including moves and
    // edits that met the end of the text or a read-only field.
    bool key(const KeyEvent& event);

    // What the field shows, as UTF-8.
    std::string displayText() const;
    // Where byte offset of the text lands in displayText().
    std::size_t displayOffset(std::size_t offset) const;

private:
    bool accepts(const std::string& typed) const;

    int style_;
    std::string text_;
    std::size_t caret_ = 0;
    std::size_t maxLength_ = kLargestLimit;
};

}  // namespace ui

#endif
