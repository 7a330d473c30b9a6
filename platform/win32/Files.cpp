#include "platform/Files.h"

#include <shlobj.h>

#include <cstdlib>

namespace platform {
namespace {

// INVALID_HANDLE_VALUE casts to HANDLE, which in this namespace is the library's own type.
const ::HANDLE kNoSystemHandle = reinterpret_cast<::HANDLE>(static_cast<LONG_PTR>(-1));

// Others may read, write, rename and delete an open file, as on Linux.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

::HANDLE systemHandle(HANDLE file) {
    return reinterpret_cast<::HANDLE>(file);
}

// The folder CSIDL names for this user, or empty.
std::string shellFolder(int csidl) {
    char path[MAX_PATH];
    if (SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) {
        return std::string();
    }
    return path;
}

}  // namespace

std::string nativePath(const std::string& path) {
    return path;
}

HANDLE CreateFileA(const char* path, DWORD access, DWORD, void*, DWORD disposition, DWORD, HANDLE) {
    if ((access & kGenericWrite) == 0 || disposition != kCreateAlways) {
        return kInvalidHandle;
    }
    // Opened without following a reparse point in the last component, so that a link there is
    // seen as itself and refused rather than written through.
    ::HANDLE file = ::CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == kNoSystemHandle) {
        return kInvalidHandle;
    }
    FILE_ATTRIBUTE_TAG_INFO tag{};
    FILE_END_OF_FILE_INFO end{};
    if (!GetFileInformationByHandleEx(file, FileAttributeTagInfo, &tag, sizeof tag) ||
        (tag.FileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
        !SetFileInformationByHandle(file, FileEndOfFileInfo, &end, sizeof end)) {
        ::CloseHandle(file);
        return kInvalidHandle;
    }
    return reinterpret_cast<HANDLE>(file);
}

bool WriteFile(HANDLE file, const void* data, DWORD n, DWORD* written, void*) {
    const char* next = static_cast<const char*>(data);
    DWORD done = 0;
    while (done < n) {
        DWORD w = 0;
        if (!::WriteFile(systemHandle(file), next + done, n - done, &w, nullptr) || w == 0) {
            break;
        }
        done += w;
    }
    if (written != nullptr) {
        *written = done;
    }
    return done == n;
}

bool readFileAt(HANDLE file, void* data, DWORD n, std::uint64_t offset, DWORD* read) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const bool ok =
        ::ReadFile(systemHandle(file), data, n, &got, &at) || GetLastError() == ERROR_HANDLE_EOF;
    *read = ok ? got : 0;
    return ok;
}

bool GetFileSizeEx(HANDLE file, std::uint64_t* size) {
    LARGE_INTEGER bytes;
    if (!::GetFileSizeEx(systemHandle(file), &bytes)) {
        return false;
    }
    *size = static_cast<std::uint64_t>(bytes.QuadPart);
    return true;
}

bool CloseHandle(HANDLE file) {
    return ::CloseHandle(systemHandle(file)) != FALSE;
}

bool DeleteFileA(const char* path) {
    return ::DeleteFileA(path) != FALSE;
}

bool CreateDirectoryA(const char* path, void*) {
    return ::CreateDirectoryA(path, nullptr) != FALSE;
}

bool RemoveDirectoryA(const char* path) {
    return ::RemoveDirectoryA(path) != FALSE;
}

int OpenFile(const char* path, OFSTRUCT*, DWORD) {
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0
               ? 0
               : kHFileError;
}

std::string homeFolder() {
    return shellFolder(CSIDL_PROFILE);
}

std::string userCacheFolder() {
    return shellFolder(CSIDL_LOCAL_APPDATA);
}

std::string playerAdsFolder() {
    const char* local = std::getenv("LOCALAPPDATA");
    const std::string base =
        local != nullptr && local[0] != '\0' ? local : shellFolder(CSIDL_LOCAL_APPDATA);
    return base.empty() ? std::string() : base + "\\Orvak\\ads";
}

}  // namespace platform
