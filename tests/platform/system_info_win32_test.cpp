// The system values on Windows are the system's own answers, field by field.
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace system_info_win32_test {
namespace {

// Compares what the platform functions return with direct calls to the Windows functions, made in
// the same process, so that most expected values come from the machine the test runs on. Fixed
// bounds stand beside the comparisons for values that must also be plausible in themselves, such
// as a version that is not zero.
TEST(SystemInfoWin32, ProcessAndOsVersionsAreTheSystems) {
    EXPECT_EQ(GetProcessVersion(0), platform::processVersion());
    EXPECT_NE(0u, platform::processVersion());

    OSVERSIONINFOA system{};
    // GetVersionExA reads this size to learn which structure it was given and fails if it is not
    // set.
    system.dwOSVersionInfoSize = sizeof system;
    ASSERT_TRUE(GetVersionExA(&system));
    const platform::OsVersion version = platform::osVersion();
    EXPECT_EQ(system.dwMajorVersion, version.majorVersion);
    EXPECT_EQ(system.dwMinorVersion, version.minorVersion);
    EXPECT_EQ(system.dwBuildNumber, version.buildNumber);
    EXPECT_EQ(platform::kPlatformWin32Nt, version.platformId);
    EXPECT_EQ(std::string(system.szCSDVersion), version.csdVersion);
    EXPECT_GE(version.majorVersion, 5u);
}

TEST(SystemInfoWin32, MachineValuesAreTheSystemsAndKeepTheirWidth) {
    SYSTEM_INFO system{};
    GetSystemInfo(&system);
    const platform::SystemInfo info = platform::systemInfo();
    EXPECT_EQ(system.dwPageSize, info.pageSize);
    // Compared as integers as wide as a pointer, so an address cut to 32 bits would not match on
    // 64-bit Windows.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(system.lpMinimumApplicationAddress),
              info.minimumApplicationAddress);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(system.lpMaximumApplicationAddress),
              info.maximumApplicationAddress);
    EXPECT_EQ(system.dwActiveProcessorMask, info.activeProcessorMask);
    EXPECT_EQ(system.dwNumberOfProcessors, info.numberOfProcessors);
    EXPECT_EQ(system.dwProcessorType, info.processorType);
    EXPECT_EQ(system.dwAllocationGranularity, info.allocationGranularity);
    EXPECT_EQ(system.wProcessorLevel, info.processorLevel);
    EXPECT_EQ(system.wProcessorRevision, info.processorRevision);

    EXPECT_EQ(4096u, info.pageSize);
    EXPECT_GE(info.numberOfProcessors, 1u);
    EXPECT_NE(0u, info.activeProcessorMask);
    EXPECT_LT(info.minimumApplicationAddress, info.maximumApplicationAddress);
#ifdef _WIN64
    EXPECT_EQ(platform::kProcessorAmdX8664, info.processorType);
    // A 64-bit process has addresses above 4 GB; a limit narrowed to 32 bits could not exceed
    // 0xFFFFFFFF.
    EXPECT_GT(info.maximumApplicationAddress, std::uint64_t{0xFFFFFFFF});
#endif
}

TEST(SystemInfoWin32, StartupInfoIsTheSystems) {
    STARTUPINFOA system{};
    system.cb = sizeof system;
    GetStartupInfoA(&system);
    const platform::StartupInfo info = platform::startupInfo();
    // A null title counts as empty text, since building a std::string from a null pointer is
    // undefined.
    EXPECT_EQ(std::string(system.lpTitle != nullptr ? system.lpTitle : ""), info.title);
    EXPECT_EQ(system.dwFlags, info.flags);
    EXPECT_EQ(system.wShowWindow, info.showWindow);
    EXPECT_EQ(system.dwX, info.x);
    EXPECT_EQ(system.dwYSize, info.ySize);
    EXPECT_EQ(system.dwFillAttribute, info.fillAttribute);
}

}  // namespace
}  // namespace system_info_win32_test
