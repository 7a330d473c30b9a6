// The size of the screen that new windows appear on.
#ifndef FENWIX_PLATFORM_SCREEN_H
#define FENWIX_PLATFORM_SCREEN_H

namespace platform {

// The default screen of the X display in pixels; false when no display can be opened.
bool screenSize(int* width, int* height);

}  // namespace platform

#endif
