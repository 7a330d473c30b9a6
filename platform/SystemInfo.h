// What the machine and this process say about themselves, with the meaning of the Win32 queries
// an error report is written against: GetProcessVersion (the system version the main program was
// built for), GetVersionExA (the system's version and its service-pack text), GetSystemInfo (page
// size, address range, processors and their type) and GetStartupInfoA (the start-up window
// placement and title). On Windows they are those calls; on Linux each backend file says where
// each value comes from.
//
// Addresses and the processor mask keep their 64 bits; every other number has the width of its
// Win32 field. Nothing here fails: a value that cannot be read is 0 (or empty).
//
// Concurrency: every function may be called from any thread; each returns a fresh copy.
#ifndef FENWIX_PLATFORM_SYSTEM_INFO_H
#define FENWIX_PLATFORM_SYSTEM_INFO_H

#include "platform/Registry.h"

#include <cstdint>
#include <string>

namespace platform {

using WORD = std::uint16_t;

// VER_PLATFORM_WIN32_NT: the family every supported system reports.
constexpr DWORD kPlatformWin32Nt = 2;
// PROCESSOR_AMD_X86_64.
constexpr DWORD kProcessorAmdX8664 = 8664;

struct OsVersion {
    DWORD majorVersion = 0;
    DWORD minorVersion = 0;
    DWORD buildNumber = 0;
    DWORD platformId = 0;
    std::string csdVersion;
};

struct SystemInfo {
    DWORD pageSize = 0;
    std::uint64_t minimumApplicationAddress = 0;
    std::uint64_t maximumApplicationAddress = 0;
    // Bit n: CPU n is there to run on (the first 64 CPUs only).
    std::uint64_t activeProcessorMask = 0;
    DWORD numberOfProcessors = 0;
    DWORD processorType = 0;
    DWORD allocationGranularity = 0;
    WORD processorLevel = 0;
    WORD processorRevision = 0;
};

struct StartupInfo {
    std::string title;
    DWORD x = 0;
    DWORD y = 0;
    DWORD xSize = 0;
    DWORD ySize = 0;
    DWORD xCountChars = 0;
    DWORD yCountChars = 0;
    DWORD fillAttribute = 0;
    DWORD flags = 0;
    WORD showWindow = 0;
};

// The system version the main program was built for: major in the high 16 bits, minor in the
// low 16 (3.2 gives 196610); 0 when the program does not say.
DWORD processVersion();
OsVersion osVersion();
SystemInfo systemInfo();
StartupInfo startupInfo();

}  // namespace platform

#endif
