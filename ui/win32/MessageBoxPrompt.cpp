// The Yes/No question on Windows: the system's message box, with no owner window, so that it
// comes up whatever window the game has.
#include "ui/Prompt.h"

#include <windows.h>

namespace ui {

bool askYesNo(const std::string& caption, const std::string& text) {
    return MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONERROR) == IDYES;
}

}  // namespace ui
