// The Win32 system values are the system's own answers: GetProcessVersion of this process,
// GetVersionExA, GetSystemInfo (not the native form: a 32-bit program sees what it may use) and
// GetStartupInfoA.
#include "platform/SystemInfo.h"

namespace platform {

DWORD processVersion() {
    return GetProcessVersion(::GetCurrentProcessId());
}

OsVersion osVersion() {
    OsVersion version;
    OSVERSIONINFOA system{};
    system.dwOSVersionInfoSize = sizeof system;
    if (!GetVersionExA(&system)) {
        return version;
    }
    version.majorVersion = system.dwMajorVersion;
    version.minorVersion = system.dwMinorVersion;
    version.buildNumber = system.dwBuildNumber;
    version.platformId = system.dwPlatformId;
    version.csdVersion = system.szCSDVersion;
    return version;
}

SystemInfo systemInfo() {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    SystemInfo info;
    info.pageSize = system.dwPageSize;
    info.minimumApplicationAddress =
        reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress);
    info.maximumApplicationAddress =
        reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress);
    info.activeProcessorMask = system.dwActiveProcessorMask;
    info.numberOfProcessors = system.dwNumberOfProcessors;
    info.processorType = system.dwProcessorType;
    info.allocationGranularity = system.dwAllocationGranularity;
    info.processorLevel = system.wProcessorLevel;
    info.processorRevision = system.wProcessorRevision;
    return info;
}

StartupInfo startupInfo() {
    STARTUPINFOA system{};
    system.cb = sizeof system;
    GetStartupInfoA(&system);
    StartupInfo info;
    info.title = system.lpTitle != nullptr ? system.lpTitle : "";
    info.x = system.dwX;
    info.y = system.dwY;
    info.xSize = system.dwXSize;
    info.ySize = system.dwYSize;
    info.xCountChars = system.dwXCountChars;
    info.yCountChars = system.dwYCountChars;
    info.fillAttribute = system.dwFillAttribute;
    info.flags = system.dwFlags;
    info.showWindow = system.wShowWindow;
    return info;
}

}  // namespace platform
