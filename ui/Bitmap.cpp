/*
 * Makes bitmap handles from PNG files and frees them, each handle standing for a cairo surface.
 */
#include "fenwix.h"
#include "ui/Image.h"

HBITMAP Fenwix_LoadBitmap(const char* pngPath) {
    if (pngPath == nullptr) {
        return nullptr;
    }
    cairo_surface_t* surface = cairo_image_surface_create_from_png(pngPath);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo returns an error surface, not null, and it is released the same way.
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return ui::surfaceBitmap(surface);
}

void Fenwix_DeleteBitmap(HBITMAP bitmap) {
    if (bitmap != nullptr) {
        cairo_surface_destroy(ui::bitmapSurface(bitmap));
    }
}
