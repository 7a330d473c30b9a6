/*
 * Carries out Win32-shaped file calls with POSIX ones and works out the user's folders from the
 * environment. A HANDLE here is a file descriptor, cast back to int by each call that uses it, and
 * stays open until CloseHandle. Calls that take a path pass it through nativePath first, so both
 * kinds of slash work.
 */
#include "platform/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace platform {

std::string nativePath(const std::string& path) {
    std::string native = path;
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    const std::string native = nativePath(path);
    int fd = -1;
    // Only this combination opens anything; any other leaves fd at -1 and gives kInvalidHandle.
    // O_NOFOLLOW makes the call fail on a link instead of emptying the file it points to.
    if ((access & kGenericWrite) != 0 && disposition == kCreateAlways) {
        do {
            fd =
                ::open(native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
        } while (fd < 0 && errno == EINTR);
    }
    return fd >= 0 ? fd : kInvalidHandle;
}

bool WriteFile(HANDLE file, const void* data, DWORD n, DWORD* written, void*) {
    const char* next = static_cast<const char*>(data);
    DWORD done = 0;
    // One write may take fewer bytes than asked: with n 10 and 4 taken, the next asks for 6 from
    // offset 4.
    while (done < n) {
        const ssize_t w = ::write(static_cast<int>(file), next + done, n - done);
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            break;
        }
        done += static_cast<DWORD>(w);
    }
    if (written != nullptr) {
        *written = done;
    }
    return done == n;
}

// pread leaves the file's position alone. Reaching the end is a success with fewer bytes than n,
// or 0.
bool readFileAt(HANDLE file, void* data, DWORD n, std::uint64_t offset, DWORD* read) {
    ssize_t got = -1;
    do {
        got = ::pread(static_cast<int>(file), data, n, static_cast<off_t>(offset));
    } while (got < 0 && errno == EINTR);
    *read = got > 0 ? static_cast<DWORD>(got) : 0;
    return got >= 0;
}

bool GetFileSizeEx(HANDLE file, std::uint64_t* size) {
    struct stat st;
    if (::fstat(static_cast<int>(file), &st) != 0) {
        return false;
    }
    *size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool CloseHandle(HANDLE file) {
    return ::close(static_cast<int>(file)) == 0;
}

bool DeleteFileA(const char* path) {
    return ::unlink(nativePath(path).c_str()) == 0;
}

bool CreateDirectoryA(const char* path, void*) {
    return ::mkdir(nativePath(path).c_str(), 0755) == 0;
}

bool RemoveDirectoryA(const char* path) {
    return ::rmdir(nativePath(path).c_str()) == 0;
}

int OpenFile(const char* path, OFSTRUCT*, DWORD) {
    struct stat st;
    // The 0 only says that the path exists and is no folder; no file is opened, so there is
    // nothing to close.
    return ::stat(nativePath(path).c_str(), &st) == 0 && !S_ISDIR(st.st_mode) ? 0 : kHFileError;
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = ::getpwuid(::getuid());
        home = user != nullptr ? user->pw_dir : "/tmp";
    }
    return home;
}

std::string userCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative value counts as unset: "cache" with the home /home/u gives /home/u/.cache.
    return cache != nullptr && cache[0] == '/' ? cache : homeFolder() + "/.cache";
}

std::string playerAdsFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const std::string base =
        data != nullptr && data[0] == '/' ? data : homeFolder() + "/.local/share";
    return base + "/orvak/ads";
}

}  // namespace platform
