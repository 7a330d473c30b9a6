#include "platform/Screen.h"

#include "platform/posix/Display.h"

#include <X11/Xresource.h>

#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

int ignoreError(Display*, XErrorEvent*) {
    return 0;
}

// Xft.dpi from the resource database the desktop loaded into the server, or 0.
double resourceDpi(Display* display) {
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr) {
        return 0;
    }
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    double dpi = 0;
    char* type = nullptr;
    XrmValue value;
    if (database != nullptr && XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) &&
        value.addr != nullptr) {
        dpi = std::atof(value.addr);
    }
    if (database != nullptr) {
        XrmDestroyDatabase(database);
    }
    return dpi > 0 ? dpi : 0;
}

}  // namespace

Display* openDisplay() {
    static std::once_flag prepared;
    std::call_once(prepared, [] {
        XInitThreads();
        XSetErrorHandler(ignoreError);
    });
    return XOpenDisplay(nullptr);
}

bool screenSize(int* width, int* height) {
    Display* display = openDisplay();
    if (display == nullptr) {
        return false;
    }
    const int screen = DefaultScreen(display);
    *width = DisplayWidth(display, screen);
    *height = DisplayHeight(display, screen);
    XCloseDisplay(display);
    return true;
}

void screenDpi(double* horizontal, double* vertical) {
    *horizontal = *vertical = 96;
    Display* display = openDisplay();
    if (display == nullptr) {
        return;
    }
    const int screen = DefaultScreen(display);
    if (const double dpi = resourceDpi(display); dpi > 0) {
        *horizontal = *vertical = dpi;
    } else if (DisplayWidthMM(display, screen) > 0 && DisplayHeightMM(display, screen) > 0) {
        *horizontal = DisplayWidth(display, screen) * 25.4 / DisplayWidthMM(display, screen);
        *vertical = DisplayHeight(display, screen) * 25.4 / DisplayHeightMM(display, screen);
    }
    XCloseDisplay(display);
}

}  // namespace platform
