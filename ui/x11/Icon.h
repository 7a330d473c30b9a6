// The library's 16 x 16 window icon, in the window manager's icon format.
#ifndef FENWIX_UI_X11_ICON_H
#define FENWIX_UI_X11_ICON_H

#include <vector>

namespace ui::x11 {

// Width and height followed by the pixels as 32-bit ARGB, each in one long (Xlib's format for
// 32-bit properties).
const std::vector<unsigned long>& frameIcon();

}  // namespace ui::x11

#endif
