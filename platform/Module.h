// The library's own module: the handle a Windows DLL receives at process attach, which the
// windows it creates are registered under.
#ifndef FENWIX_PLATFORM_MODULE_H
#define FENWIX_PLATFORM_MODULE_H

#include "fenwix.h"

namespace platform {

// This library's module handle, as the library's load-time entry set it; null in a program that
// links the library's code directly rather than loading the library.
HINSTANCE moduleHandle();
void setModuleHandle(HINSTANCE module);

// The module (the loaded library or program) that holds address; null when none does.
HINSTANCE moduleOf(const void* address);

}  // namespace platform

#endif
