#include "fenwix.h"

#include "ui/Image.h"

HBITMAP Fenwix_LoadBitmap(const char* pngPath) {
    return ui::loadBitmap(pngPath);
}

void Fenwix_DeleteBitmap(HBITMAP bitmap) {
    ui::deleteBitmap(bitmap);
}
