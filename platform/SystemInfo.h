// What the machine and this process say about themselves, with the meaning of the Win32 queries
// an error report is written against (GetProcessVersion, GetVersionExA, GetSystemInfo,
// GetStartupInfoA), taken from Linux sources:
//
// - the process version is the minimum kernel version in the main program's ELF ABI note;
// - the OS version is uname's release numbers, with uname's version string where Windows puts
//   its service-pack text;
// - page size, processors and their mask come from sysconf and sched_getaffinity, processor
//   type, level and revision from CPUID in the Windows x86 form (all three 0 on other
//   processors);
// - a Linux process has no start-up window placement: only the title (argv[0]) is filled.
//
// Addresses and the processor mask keep their 64 bits; every other number has the width of its
// Win32 field. Nothing here fails: a value that cannot be read is 0 (or empty), except the
// lowest application address, which falls back to the kernel's usual 65536.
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
    // Bit n: this process may run on CPU n (the first 64 CPUs only).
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

// The kernel version the main program was built for: major in the high 16 bits, minor in the
// low 16 ("3.2.0" gives 196610); 0 when the program carries no ABI note.
DWORD processVersion();
// Release "6.1.0-18-amd64" gives 6, 1 and build 0: the first three dotted numbers, missing
// ones 0.
OsVersion osVersion();
SystemInfo systemInfo();
StartupInfo startupInfo();

// The dotted numbers at the start of a kernel release text, as osVersion reads them.
void releaseNumbers(const std::string& release, DWORD* major, DWORD* minor, DWORD* build);

}  // namespace platform

#endif
