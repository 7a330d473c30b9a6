// The Win32 system values from Linux sources:
// - the process version is the minimum kernel version in the main program's ELF ABI note;
// - the OS version is uname's release numbers, with uname's version string where Windows puts
//   its service-pack text;
// - page size, processors and their mask come from sysconf and sched_getaffinity (the CPUs this
//   process may run on), processor type, level and revision from CPUID in the Windows x86 form
//   (all three 0 on other processors);
// - the lowest application address is the kernel's mmap_min_addr, or its usual 65536;
// - a Linux process has no start-up window placement: only the title (argv[0]) is filled.
#include "platform/SystemInfo.h"

#include "platform/posix/SystemInfo.h"

#include <elf.h>
#include <link.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace platform {
namespace {

// The kernel refuses mappings below this when /proc does not say otherwise.
constexpr std::uint64_t kDefaultMinimumAddress = 65536;

// One past the last byte a process may map, before the guard page the kernel keeps below it.
#if defined(__x86_64__)
constexpr std::uint64_t kUserSpaceEnd = std::uint64_t{1} << 47;
#elif defined(__aarch64__)
constexpr std::uint64_t kUserSpaceEnd = std::uint64_t{1} << 48;
#elif defined(__i386__)
constexpr std::uint64_t kUserSpaceEnd = 0xC0000000;
#else
constexpr std::uint64_t kUserSpaceEnd = std::uint64_t{UINTPTR_MAX} / 2 + 1;
#endif

constexpr std::size_t noteAlign(std::size_t size, std::size_t alignment) {
    return (size + alignment - 1) / alignment * alignment;
}

// The version in the GNU ABI tag among the notes of one PT_NOTE segment, or 0.
DWORD abiTagVersion(const unsigned char* notes, std::size_t size, std::size_t alignment) {
    std::size_t offset = 0;
    while (offset + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + offset, sizeof header);
        const std::size_t name = offset + sizeof header;
        const std::size_t desc = name + noteAlign(header.n_namesz, alignment);
        const std::size_t next = desc + noteAlign(header.n_descsz, alignment);
        if (next > size) {
            return 0;
        }
        if (header.n_type == NT_GNU_ABI_TAG && header.n_namesz == sizeof ELF_NOTE_GNU &&
            std::memcmp(notes + name, ELF_NOTE_GNU, sizeof ELF_NOTE_GNU) == 0 &&
            header.n_descsz >= 4 * sizeof(std::uint32_t)) {
            std::uint32_t tag[4];
            std::memcpy(tag, notes + desc, sizeof tag);
            return tag[1] << 16 | (tag[2] & 0xFFFF);
        }
        offset = next;
    }
    return 0;
}

// Only notes inside a loaded segment are in memory to be read.
bool loaded(const dl_phdr_info* info, const ElfW(Phdr) & notes) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD && notes.p_vaddr >= segment.p_vaddr &&
            notes.p_vaddr + notes.p_memsz <= segment.p_vaddr + segment.p_memsz) {
            return true;
        }
    }
    return false;
}

// The loader reports the main program first; the search stops there.
int mainProgramVersion(dl_phdr_info* info, std::size_t, void* result) {
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_NOTE || !loaded(info, segment)) {
            continue;
        }
        const auto* notes =
            reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr);
        const DWORD version = abiTagVersion(notes, segment.p_memsz, segment.p_align == 8 ? 8 : 4);
        if (version != 0) {
            *static_cast<DWORD*>(result) = version;
            break;
        }
    }
    return 1;
}

DWORD pageSize() {
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<DWORD>(size) : 0;
}

std::uint64_t minimumAddress() {
    std::ifstream file("/proc/sys/vm/mmap_min_addr");
    std::uint64_t address = 0;
    return file >> address ? address : kDefaultMinimumAddress;
}

std::uint64_t processorMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) != 0) {
        return 0;
    }
    std::uint64_t mask = 0;
    for (int cpu = 0; cpu < 64; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= std::uint64_t{1} << cpu;
        }
    }
    return mask;
}

// Windows' x86 reading of CPUID leaf 1: the family as level; model and stepping as revision,
// both widened by their extended fields where the processor defines them.
void processorIdentity(SystemInfo* info) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) {
        return;
    }
    const unsigned family = eax >> 8 & 0xF;
    unsigned model = eax >> 4 & 0xF;
    const unsigned stepping = eax & 0xF;
    unsigned level = family;
    if (family == 15) {
        level += eax >> 20 & 0xFF;
    }
    if (family == 6 || family == 15) {
        model |= (eax >> 16 & 0xF) << 4;
    }
    info->processorLevel = static_cast<WORD>(level);
    info->processorRevision = static_cast<WORD>(model << 8 | stepping);
#else
    static_cast<void>(info);
#endif
}

}  // namespace

DWORD processVersion() {
    DWORD version = 0;
    dl_iterate_phdr(mainProgramVersion, &version);
    return version;
}

void releaseNumbers(const std::string& release, DWORD* major, DWORD* minor, DWORD* build) {
    DWORD* const parts[] = {major, minor, build};
    std::size_t at = 0;
    for (DWORD* part : parts) {
        *part = 0;
    }
    for (DWORD* part : parts) {
        if (at >= release.size() || release[at] < '0' || release[at] > '9') {
            return;
        }
        for (; at < release.size() && release[at] >= '0' && release[at] <= '9'; ++at) {
            *part = *part * 10 + static_cast<DWORD>(release[at] - '0');
        }
        if (at >= release.size() || release[at] != '.') {
            return;
        }
        ++at;
    }
}

OsVersion osVersion() {
    OsVersion version;
    utsname names;
    if (::uname(&names) != 0) {
        return version;
    }
    releaseNumbers(names.release, &version.majorVersion, &version.minorVersion,
                   &version.buildNumber);
    version.platformId = kPlatformWin32Nt;
    version.csdVersion = names.version;
    return version;
}

SystemInfo systemInfo() {
    SystemInfo info;
    info.pageSize = pageSize();
    info.minimumApplicationAddress = minimumAddress();
    info.maximumApplicationAddress = kUserSpaceEnd - info.pageSize - 1;
    info.activeProcessorMask = processorMask();
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.numberOfProcessors = online > 0 ? static_cast<DWORD>(online) : 0;
#if defined(__x86_64__)
    info.processorType = kProcessorAmdX8664;
#endif
    info.allocationGranularity = info.pageSize;
    processorIdentity(&info);
    return info;
}

StartupInfo startupInfo() {
    StartupInfo info;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::getline(cmdline, info.title, '\0');
    return info;
}

}  // namespace platform
