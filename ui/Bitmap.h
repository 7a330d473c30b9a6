// Bitmap handles of the public interface (Fenwix_LoadBitmap), made by the host of the build: a
// GDI bitmap on Windows (ui/win32/Bitmap.cpp), a cairo image surface on X (ui/x11/Bitmap.cpp).
// Any thread.
#ifndef FENWIX_UI_BITMAP_H
#define FENWIX_UI_BITMAP_H

#include "fenwix.h"

namespace ui {

// The picture of a PNG file; null when pngPath is null or the file cannot be read as PNG.
HBITMAP loadBitmap(const char* pngPath);
// Another handle to the same picture (null for null), for a second owner: each handle is freed
// with deleteBitmap, and the picture goes with the last.
HBITMAP shareBitmap(HBITMAP bitmap);
// Frees one handle; null does nothing.
void deleteBitmap(HBITMAP bitmap);

}  // namespace ui

#endif
