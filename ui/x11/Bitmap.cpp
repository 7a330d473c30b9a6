/*
 * Turns a bitmap handle into a cairo surface pointer and back by a plain cast, so a handle's
 * lifetime is cairo's reference count.
 */
#include "ui/x11/Bitmap.h"

#include "ui/Bitmap.h"

namespace ui::x11 {

namespace {

HBITMAP surfaceBitmap(cairo_surface_t* surface) {
    return reinterpret_cast<HBITMAP>(surface);
}

}  // namespace

cairo_surface_t* bitmapSurface(HBITMAP bitmap) {
    return reinterpret_cast<cairo_surface_t*>(bitmap);
}

}  // namespace ui::x11

namespace ui {

HBITMAP loadBitmap(const char* pngPath) {
    if (pngPath == nullptr) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(pngPath);
    // On failure cairo returns an error surface, not null, so the status decides.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return x11::surfaceBitmap(surface);
}

HBITMAP shareBitmap(HBITMAP bitmap) {
    // The result is the same pointer with one more reference, needing its own deleteBitmap.
    return bitmap != nullptr
               ? x11::surfaceBitmap(cairo_surface_reference(x11::bitmapSurface(bitmap)))
               : nullptr;
}

void deleteBitmap(HBITMAP bitmap) {
    if (bitmap != nullptr) {
        cairo_surface_destroy(x11::bitmapSurface(bitmap));
    }
}

}  // namespace ui
