// A frame's paint handlers' canvas on the X11 host: the drawing operations carried out with a
// cairo context that the host owns for the length of one paint, on the frame's thread.
#ifndef FENWIX_UI_X11_CAIRO_CANVAS_H
#define FENWIX_UI_X11_CAIRO_CANVAS_H

#include "ui/Canvas.h"

#include <cairo.h>

namespace ui::x11 {

class CairoCanvas final : public Canvas {
public:
    // cr stays the caller's and must outlive the canvas.
    explicit CairoCanvas(cairo_t* cr) : cr_(cr) {}

    void setColour(double red, double green, double blue) override;
    void setLineWidth(double width) override;
    void moveTo(double x, double y) override;
    void lineTo(double x, double y) override;
    void circle(double centreX, double centreY, double radius) override;
    void fill(bool keepPath) override;
    void stroke() override;
    void drawBitmap(HBITMAP bitmap, int x, int y) override;

private:
    cairo_t* cr_;
};

}  // namespace ui::x11

#endif
