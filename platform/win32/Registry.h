// The registry calls on Windows are the system's own: this header hands them, and the types
// they take, to namespace platform. Its constants are the system headers' macros.
#ifndef FENWIX_PLATFORM_WIN32_REGISTRY_H
#define FENWIX_PLATFORM_WIN32_REGISTRY_H

#include <windows.h>

namespace platform {

using ::BYTE;
using ::DWORD;
using ::FILETIME;
using ::LONG;
using ::REGSAM;

using ::RegCloseKey;
using ::RegCreateKeyA;
using ::RegDeleteKeyA;
using ::RegDeleteTreeA;
using ::RegDeleteValueA;
using ::RegEnumKeyA;
using ::RegEnumValueA;
using ::RegOpenKeyExA;
using ::RegQueryInfoKeyA;
using ::RegQueryValueExA;
using ::RegSetValueExA;

}  // namespace platform

#endif
