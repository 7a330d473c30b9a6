// How the X11 host's controls look: classic desktop controls in the button-face scheme, drawn
// with cairo and pango on the frame's thread from the toolkit's state of each window.
#ifndef FENWIX_UI_X11_CONTROL_PAINTER_H
#define FENWIX_UI_X11_CONTROL_PAINTER_H

#include "ui/Scheme.h"
#include "ui/WindowState.h"

#include <cairo.h>

#include <cstddef>

namespace ui::x11 {

// Draws window (a control, not a frame) in its whole size; focused: it has the keyboard focus.
void paintControl(const WindowState& window, cairo_t* cr, bool focused);
// The byte offset in an edit field's text closest to the point x pixels from its left edge.
std::size_t editOffsetAt(const WindowState& edit, int x);
// The status bar's height for its font.
int statusBarHeight(const WindowState& bar);

}  // namespace ui::x11

#endif
