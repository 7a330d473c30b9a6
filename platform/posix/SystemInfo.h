// What the Linux backend of platform/SystemInfo.h reads its values with, beyond that header.
#ifndef FENWIX_PLATFORM_POSIX_SYSTEM_INFO_H
#define FENWIX_PLATFORM_POSIX_SYSTEM_INFO_H

#include "platform/Registry.h"

#include <string>

namespace platform {

// The dotted numbers at the start of a kernel release text, as osVersion reads them: release
// "6.1.0-18-amd64" gives 6, 1 and build 0, missing ones 0.
void releaseNumbers(const std::string& release, DWORD* major, DWORD* minor, DWORD* build);

}  // namespace platform

#endif
