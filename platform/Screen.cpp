#include "platform/Screen.h"

#include <X11/Xlib.h>

#include <mutex>

namespace platform {

bool screenSize(int* width, int* height) {
    // Other threads of the library open displays of their own.
    static std::once_flag threadsEnabled;
    std::call_once(threadsEnabled, [] { XInitThreads(); });
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    const int screen = DefaultScreen(display);
    *width = DisplayWidth(display, screen);
    *height = DisplayHeight(display, screen);
    XCloseDisplay(display);
    return true;
}

}  // namespace platform
