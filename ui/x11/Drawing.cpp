/*
 * Sets colours and draws filled rectangles, from which bevels are built as four one-pixel strips.
 */
#include "ui/x11/Drawing.h"

namespace ui::x11 {

void setColour(cairo_t* cr, std::uint32_t rgb) {
    // Each byte is scaled to cairo's 0 to 1 range: 0xFF becomes 1.0.
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

void fill(cairo_t* cr, std::uint32_t rgb, double x, double y, double width, double height) {
    setColour(cr, rgb);
    cairo_rectangle(cr, x, y, width, height);
    cairo_fill(cr);
}

void bevel(cairo_t* cr, int x, int y, int width, int height, std::uint32_t topLeft,
           std::uint32_t bottomRight) {
    if (width <= 0 || height <= 0) {
        return;
    }
    fill(cr, topLeft, x, y, width, 1);
    fill(cr, topLeft, x, y, 1, height);
    // Drawn after the top and left strips, so the top right and bottom left corners take this
    // colour.
    fill(cr, bottomRight, x, y + height - 1, width, 1);
    fill(cr, bottomRight, x + width - 1, y, 1, height);
}

}  // namespace ui::x11
