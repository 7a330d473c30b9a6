#include "fenwix.h"

#include "ui/Bitmap.h"

HBITMAP Fenwix_LoadBitmap(const char* pngPath) {
    return ui::loadBitmap(pngPath);
}

void Fenwix_DeleteBitmap(HBITMAP bitmap) {
    ui::deleteBitmap(bitmap);
}
