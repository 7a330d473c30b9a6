// Files and folders with the meaning of the Win32 calls the library is written against.
//
// Paths are built with backslashes, as on Windows. On Linux every call here turns each backslash
// into a slash (nativePath), in this one place, so "/var/games/orvak/ads" + "\7\index.html"
// names /var/games/orvak/ads/7/index.html; on Windows paths are used as they are.
//
// Writing never follows a symbolic link (on Windows, a reparse point) in the last component of
// the path (such a file cannot be created). Work below a folder that others may fill with links
// goes through Folder.h, which follows none at any level.
#ifndef FENWIX_PLATFORM_FILES_H
#define FENWIX_PLATFORM_FILES_H

#include "platform/Registry.h"

#include <cstdint>
#include <string>

namespace platform {

// The Win32 constants of the same meaning under names of their own: on Linux the Win32 names are
// macros of ACE's, on Windows the system's. A handle is a descriptor on Linux and the system's
// handle on Windows, -1 (INVALID_HANDLE_VALUE) for none on both.
using HANDLE = std::intptr_t;
constexpr HANDLE kInvalidHandle = -1;

constexpr DWORD kGenericWrite = 0x40000000;
constexpr DWORD kCreateAlways = 2;
constexpr DWORD kFileAttributeNormal = 0x80;
constexpr DWORD kOfExist = 0x4000;
constexpr int kHFileError = -1;

std::string nativePath(const std::string& path);

// kGenericWrite with kCreateAlways creates or truncates a file (files are read through
// Folder.h). kInvalidHandle on failure or for any other access.
// Sharing, security and template arguments are accepted and not used.
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, void* security, DWORD disposition,
                   DWORD flags, HANDLE templateFile);
// Writes all n bytes (retrying short writes); false on an error.
bool WriteFile(HANDLE file, const void* data, DWORD n, DWORD* written, void* overlapped);
// Reads up to n bytes at offset, whatever the file position (ReadFile with an OVERLAPPED offset;
// Linux leaves the position alone, Windows moves it past what was read); *read = 0 at the end of
// the file. False on an error.
bool readFileAt(HANDLE file, void* data, DWORD n, std::uint64_t offset, DWORD* read);
bool GetFileSizeEx(HANDLE file, std::uint64_t* size);
bool CloseHandle(HANDLE file);
bool DeleteFileA(const char* path);
bool CreateDirectoryA(const char* path, void* security);
// Only an empty folder.
bool RemoveDirectoryA(const char* path);

struct OFSTRUCT {};
// With kOfExist: kHFileError unless path exists as a file (a folder is not a file). On Windows
// asked of the file's attributes, which have no limit on the path's length.
int OpenFile(const char* path, OFSTRUCT* info, DWORD style);

// The user's home folder: $HOME or the password database's on Linux, the profile folder on
// Windows (SHGetFolderPathA, CSIDL_PROFILE); empty when the system has none.
std::string homeFolder();
// The user's folder for data that may be lost: $XDG_CACHE_HOME or ~/.cache on Linux, the local
// application data folder on Windows (SHGetFolderPathA, CSIDL_LOCAL_APPDATA).
std::string userCacheFolder();
// The player's own folder for ads, for when the machine's ads folder cannot be written:
// $XDG_DATA_HOME/orvak/ads (by default ~/.local/share/orvak/ads) on Linux, %LOCALAPPDATA%\Orvak\ads
// on Windows (the local application data folder of the shell when the variable is unset). It
// may not exist yet; empty when the system names no such folder.
std::string playerAdsFolder();

}  // namespace platform

#endif
