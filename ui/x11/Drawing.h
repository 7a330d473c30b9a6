// Small cairo helpers shared by what the X11 host draws: colours of the scheme, filled
// rectangles and one-pixel bevels. On the thread that owns the cairo context.
#ifndef FENWIX_UI_X11_DRAWING_H
#define FENWIX_UI_X11_DRAWING_H

#include <cairo.h>

#include <cstdint>

namespace ui::x11 {

// rgb: 0xRRGGBB.
void setColour(cairo_t* cr, std::uint32_t rgb);
void fill(cairo_t* cr, std::uint32_t rgb, double x, double y, double width, double height);
// A one-pixel frame: top and left in one colour, bottom and right in another.
void bevel(cairo_t* cr, int x, int y, int width, int height, std::uint32_t topLeft,
           std::uint32_t bottomRight);

}  // namespace ui::x11

#endif
