// The size and resolution of the screen the library's windows go on.
#ifndef FENWIX_PLATFORM_SCREEN_H
#define FENWIX_PLATFORM_SCREEN_H

namespace platform {

// The default screen in pixels; false when no display can be opened.
bool screenSize(int* width, int* height);
// Logical pixels per inch of the default screen, horizontally and vertically; 96 for both when
// no display can be opened. On Linux the Xft.dpi resource when the desktop sets one, else the
// screen's size in pixels over its size in millimetres; on Windows the screen's LOGPIXELSX and
// LOGPIXELSY.
void screenDpi(double* horizontal, double* vertical);

}  // namespace platform

#endif
