#include "ui/Image.h"

#include "core/Vector.h"

namespace ui {

cairo_surface_t* bitmapSurface(HBITMAP bitmap) {
    return reinterpret_cast<cairo_surface_t*>(bitmap);
}

HBITMAP surfaceBitmap(cairo_surface_t* surface) {
    return reinterpret_cast<HBITMAP>(surface);
}

Image::Image(Frame* frame, HBITMAP bitmap)
    : frame(frame), x(0), y(0), bitmap(bitmap), module(frame->module) {
    frame->images->add(this);
}

Image::~Image() {
    if (frame->images != nullptr) {
        frame->images->removeElement(this);
    }
    if (bitmap != nullptr) {
        cairo_surface_destroy(bitmapSurface(bitmap));
    }
}

void Image::draw(DeviceContext dc, const PaintInfo&, const Rect&) {
    if (bitmap == nullptr) {
        return;
    }
    cairo_save(dc);
    cairo_set_source_surface(dc, bitmapSurface(bitmap), x, y);
    cairo_paint(dc);
    cairo_restore(dc);
}

void Image::setPosition(int newX, int newY) {
    x = newX;
    y = newY;
}

}  // namespace ui
