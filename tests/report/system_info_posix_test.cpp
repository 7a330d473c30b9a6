// The machine's values a report carries, checked for their meaning against the system's own
// sources.
// Linux's sources (uname, sysconf, /proc); the Windows values are system_info_win32_test's.
#include "platform/SystemInfo.h"
#include "platform/posix/SystemInfo.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <bitset>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace fenwix_test {
namespace {

// Debian's C start-up files tag every program they link with the kernel ABI 3.2.0.
TEST(SystemInfo, ProcessVersionIsTheProgramsAbiNote) {
    EXPECT_EQ(3u << 16 | 2u, platform::processVersion());
}

TEST(SystemInfo, OsVersionIsUname) {
    utsname names;
    ASSERT_EQ(0, ::uname(&names));
    unsigned major = 0;
    unsigned minor = 0;
    unsigned build = 0;
    ASSERT_EQ(3, std::sscanf(names.release, "%u.%u.%u", &major, &minor, &build)) << names.release;
    const platform::OsVersion os = platform::osVersion();
    EXPECT_EQ(major, os.majorVersion);
    EXPECT_EQ(minor, os.minorVersion);
    EXPECT_EQ(build, os.buildNumber);
    EXPECT_EQ(2u, os.platformId);
    EXPECT_EQ(names.version, os.csdVersion);
}

struct ReleaseCase {
    const char* release;
    platform::DWORD major;
    platform::DWORD minor;
    platform::DWORD build;
};

// Only dotted numbers are version parts; what follows a dash is a distribution's own count.
TEST(SystemInfo, ReleaseNumbersAreTheLeadingDottedNumbers) {
    const ReleaseCase cases[] = {
        {"6.1.0-18-amd64", 6, 1, 0},
        {"5.15.133.1-microsoft-standard-WSL2", 5, 15, 133},
        {"4.19.112+", 4, 19, 112},
        {"6.8-rc3", 6, 8, 0},
        {"6", 6, 0, 0},
        {"6.", 6, 0, 0},
        {"", 0, 0, 0},
        {"v6.1.0", 0, 0, 0},
        {"4294967295.1.2", 4294967295u, 1, 2},
    };
    for (const ReleaseCase& c : cases) {
        platform::DWORD major = 99;
        platform::DWORD minor = 99;
        platform::DWORD build = 99;
        platform::releaseNumbers(c.release, &major, &minor, &build);
        EXPECT_EQ(c.major, major) << c.release;
        EXPECT_EQ(c.minor, minor) << c.release;
        EXPECT_EQ(c.build, build) << c.release;
    }
}

TEST(SystemInfo, PagesAndAddressesAreThoseOfThisProcess) {
    const platform::SystemInfo info = platform::systemInfo();
    EXPECT_EQ(static_cast<platform::DWORD>(::sysconf(_SC_PAGESIZE)), info.pageSize);
    EXPECT_EQ(info.pageSize, info.allocationGranularity);

    std::uint64_t floor = 65536;
    std::ifstream("/proc/sys/vm/mmap_min_addr") >> floor;
    EXPECT_EQ(floor, info.minimumApplicationAddress);

    // The highest address lies just below a page boundary, above everything this process maps.
    EXPECT_EQ(0u, (info.maximumApplicationAddress + 1) % info.pageSize);
    int onStack = 0;
    const auto stack = reinterpret_cast<std::uintptr_t>(&onStack);
    EXPECT_GT(info.maximumApplicationAddress, stack);
    EXPECT_LT(info.minimumApplicationAddress, stack);
#if defined(__x86_64__)
    if (info.pageSize == 4096) {
        EXPECT_EQ(0x7FFFFFFFEFFFu, info.maximumApplicationAddress);
    }
#endif
}

TEST(SystemInfo, ProcessorsAreThoseThisProcessMayUse) {
    const platform::SystemInfo info = platform::systemInfo();
    EXPECT_EQ(static_cast<platform::DWORD>(::sysconf(_SC_NPROCESSORS_ONLN)),
              info.numberOfProcessors);
    cpu_set_t set;
    ASSERT_EQ(0, ::sched_getaffinity(0, sizeof set, &set));
    int firstSixtyFour = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        const bool allowed = CPU_ISSET(cpu, &set);
        firstSixtyFour += allowed ? 1 : 0;
        EXPECT_EQ(allowed, (info.activeProcessorMask >> cpu & 1) != 0) << "CPU " << cpu;
    }
    EXPECT_EQ(static_cast<std::size_t>(firstSixtyFour),
              std::bitset<64>(info.activeProcessorMask).count());
}

// What the kernel read from the same processor, per field of /proc/cpuinfo's first entry.
std::map<std::string, std::string> firstProcessor() {
    std::map<std::string, std::string> fields;
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line) && !line.empty();) {
        const auto colon = line.find(':');
        if (colon == std::string::npos) {
            continue;
        }
        std::string name = line.substr(0, colon);
        name.erase(name.find_last_not_of(" \t") + 1);
        fields[name] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
    }
    return fields;
}

#if defined(__x86_64__)
// The kernel widens the model by the extended model from family 6 on; Windows does so for
// families 6 and 15 only, which are the ones real processors have below 16.
TEST(SystemInfo, ProcessorIdentityInTheWindowsForm) {
    const platform::SystemInfo info = platform::systemInfo();
    EXPECT_EQ(8664u, info.processorType);
    const auto fields = firstProcessor();
    ASSERT_TRUE(fields.count("cpu family") && fields.count("model") && fields.count("stepping"))
        << "no x86 identity in /proc/cpuinfo";
    const int family = std::stoi(fields.at("cpu family"));
    EXPECT_EQ(family, info.processorLevel);
    if (family == 6 || family >= 15) {
        EXPECT_EQ(std::stoi(fields.at("model")), info.processorRevision >> 8);
    }
    EXPECT_EQ(std::stoi(fields.at("stepping")), info.processorRevision & 0xFF);
}
#endif

TEST(SystemInfo, StartupTitleIsTheProgramAsStarted) {
    EXPECT_EQ(program_invocation_name, platform::startupInfo().title);
}

}  // namespace
}  // namespace fenwix_test
