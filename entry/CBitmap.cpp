#include "fenwix.h"
#include "fenwix_c.h"

// A fenwix_bitmap is the system's bitmap handle (the library's own picture on Linux) under the
// interface's opaque name.
fenwix_bitmap* fenwix_bitmap_load(const char* png_path) {
    if (png_path == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<fenwix_bitmap*>(Fenwix_LoadBitmap(png_path));
}

void fenwix_bitmap_destroy(fenwix_bitmap* bitmap) {
    Fenwix_DeleteBitmap(reinterpret_cast<HBITMAP>(bitmap));
}
