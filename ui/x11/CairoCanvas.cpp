/*
 * Passes each drawing call straight to the cairo context, so the current colour, line width and
 * path live there and carry over from one call to the next.
 */
#include "ui/x11/CairoCanvas.h"

#include "ui/x11/Bitmap.h"

#include <cmath>

namespace ui::x11 {

void CairoCanvas::setColour(double red, double green, double blue) {
    cairo_set_source_rgb(cr_, red, green, blue);
}

void CairoCanvas::setLineWidth(double width) {
    cairo_set_line_width(cr_, width);
}

void CairoCanvas::moveTo(double x, double y) {
    cairo_move_to(cr_, x, y);
}

void CairoCanvas::lineTo(double x, double y) {
    cairo_line_to(cr_, x, y);
}

void CairoCanvas::circle(double centreX, double centreY, double radius) {
    cairo_arc(cr_, centreX, centreY, radius, 0, 2 * M_PI);
}

void CairoCanvas::fill(bool keepPath) {
    // Keeping the path lets a following stroke outline the shape just filled.
    if (keepPath) {
        cairo_fill_preserve(cr_);
    } else {
        cairo_fill(cr_);
    }
}

void CairoCanvas::stroke() {
    cairo_stroke(cr_);
}

void CairoCanvas::drawBitmap(HBITMAP bitmap, int x, int y) {
    if (bitmap == nullptr) {
        return;
    }
    // Saved because the bitmap replaces the current source; restoring brings back the colour set
    // before.
    cairo_save(cr_);
    cairo_set_source_surface(cr_, bitmapSurface(bitmap), x, y);
    cairo_paint(cr_);
    cairo_restore(cr_);
}

}  // namespace ui::x11
