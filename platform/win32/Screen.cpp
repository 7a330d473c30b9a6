#include "platform/Screen.h"

#include <windows.h>

namespace platform {

bool screenSize(int* width, int* height) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return false;
    }
    *width = GetDeviceCaps(screen, HORZRES);
    *height = GetDeviceCaps(screen, VERTRES);
    ReleaseDC(nullptr, screen);
    return *width > 0 && *height > 0;
}

void screenDpi(double* horizontal, double* vertical) {
    *horizontal = *vertical = 96;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) {
        return;
    }
    const int x = GetDeviceCaps(screen, LOGPIXELSX);
    const int y = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    if (x > 0 && y > 0) {
        *horizontal = x;
        *vertical = y;
    }
}

}  // namespace platform
