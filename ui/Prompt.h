// The Yes/No question the library asks the player, with an error sign, the caption as its title,
// the text with its line ends, and the buttons Yes (the default, with the focus) and No: on
// Windows the system's message box, with no owner window; on Linux a window of the toolkit in the
// middle of the screen that answers as the message box does.
#ifndef FENWIX_UI_PROMPT_H
#define FENWIX_UI_PROMPT_H

#include <string>

namespace ui {

// Blocks the calling thread until the player answers. True for Yes (a click, Enter, Space or
// y); false for No (a click, n, and on Linux Escape or the close box), and on Linux at once
// without a display.
bool askYesNo(const std::string& caption, const std::string& text);

}  // namespace ui

#endif
