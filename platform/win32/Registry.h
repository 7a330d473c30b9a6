// The registry calls on Windows are the system's own: this header hands them, and the types
// they take, to namespace platform. Its constants are the system headers' macros.
//
// RegistryTransaction holds a named mutex, one for every process of every user on the machine
// that uses this library, as the registry under HKEY_LOCAL_MACHINE is one for all of them.
// The holding thread's own registry calls go on as usual meanwhile; commit() and destruction
// belong to that thread, which alone may release the mutex.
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

// How long a transaction waits for another process's to end before it fails with ERROR_BUSY.
constexpr int kRegistryBusyTimeoutMs = 2000;

}  // namespace platform

#endif
