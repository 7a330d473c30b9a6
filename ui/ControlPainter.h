// How the controls look: classic desktop controls in the button-face scheme, drawn with cairo
// and pango on the frame's thread.
#ifndef FENWIX_UI_CONTROL_PAINTER_H
#define FENWIX_UI_CONTROL_PAINTER_H

#include "ui/WindowHost.h"

#include <cairo.h>

#include <cstdint>

namespace ui {

// The scheme's colours, 0xRRGGBB.
constexpr std::uint32_t kButtonFace = 0xD4D0C8;
constexpr std::uint32_t kHighlight = 0xFFFFFF;
constexpr std::uint32_t kShadow = 0x808080;
constexpr std::uint32_t kDarkShadow = 0x404040;
constexpr std::uint32_t kWindowText = 0x000000;
constexpr std::uint32_t kGrayText = 0x808080;
constexpr std::uint32_t kWindowBackground = 0xFFFFFF;

// The number of pictures of the built-in activity clip, and the time each is shown.
constexpr int kActivityPictures = 16;
constexpr int kActivityPictureMs = 80;

// Draws window (a control, not a frame) in its whole size; focused: it has the keyboard focus.
void paintControl(NativeWindow& window, cairo_t* cr, bool focused);
// Draws picture number picture of the activity clip centred in a width x height area.
void paintActivityPicture(cairo_t* cr, int width, int height, int picture);
// The byte offset in an edit field's text closest to the point x pixels from its left edge.
std::size_t editOffsetAt(NativeWindow& edit, int x);
// The status bar's height for its font.
int statusBarHeight(NativeWindow& bar);

}  // namespace ui

#endif
