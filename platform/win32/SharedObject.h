// Named synchronisation objects shared by every process of every user on the machine that uses
// this library, as the registry under HKEY_LOCAL_MACHINE and the machine's folders are.
#ifndef FENWIX_PLATFORM_WIN32_SHARED_OBJECT_H
#define FENWIX_PLATFORM_WIN32_SHARED_OBJECT_H

#include <windows.h>

#include <string>

namespace platform {

// The global namespace reaches games of every session (a service, a second user logged in at
// the same time). Any user may wait for the object and release it; only its creator may change
// who may. Null on failure, with the system's error in GetLastError.
::HANDLE openSharedMutex(const std::string& name);
// A semaphore of one unit, so that a second hold fails even on the thread that has the first.
::HANDLE openSharedSemaphore(const std::string& name);

}  // namespace platform

#endif
