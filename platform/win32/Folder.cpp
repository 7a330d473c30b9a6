#include "platform/Folder.h"

#include "platform/win32/SharedObject.h"
#include "platform/win32/WideText.h"

#include <winternl.h>

// Declared only among the driver kit's headers, which do not mix with windows.h.
extern "C" NTSTATUS NTAPI NtQueryDirectoryFile(HANDLE file, HANDLE event, PVOID apcRoutine,
                                               PVOID apcContext, PIO_STATUS_BLOCK status,
                                               PVOID information, ULONG length,
                                               FILE_INFORMATION_CLASS informationClass,
                                               BOOLEAN singleEntry, PUNICODE_STRING fileName,
                                               BOOLEAN restartScan);

#include <algorithm>
#include <cstdio>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>

namespace platform {
namespace {

// INVALID_HANDLE_VALUE casts to HANDLE, which in this namespace is the library's own type.
const ::HANDLE kNoSystemHandle = reinterpret_cast<::HANDLE>(static_cast<LONG_PTR>(-1));

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr ULONG kNoFollow = FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT;
constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;

::HANDLE systemHandle(HANDLE handle) {
    return reinterpret_cast<::HANDLE>(handle);
}

HANDLE ourHandle(::HANDLE handle) {
    return handle == kNoSystemHandle ? kInvalidHandle : reinterpret_cast<HANDLE>(handle);
}

// One component: a name that could reach another folder is refused before the system sees it.
// So is a name that ends in a dot or a space: the system's file names drop those, so the entry
// would be made under another name (or two names would meet in one) and be lost to its caller.
bool singleComponent(const std::string& name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("\\/") == std::string::npos && name.back() != '.' &&
           name.back() != ' ';
}

std::string narrow(const wchar_t* text, std::size_t length) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0,
                                         nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), converted.data(), size, nullptr,
                        nullptr);
    return converted;
}

// path relative to folder ("" for the folder itself), opened as itself when it is a reparse
// point; kNoSystemHandle on failure, with the system's error in GetLastError.
::HANDLE openRelative(HANDLE folder, std::wstring path, ACCESS_MASK access, ULONG disposition,
                      ULONG options) {
    UNICODE_STRING object;
    object.Buffer = path.data();
    object.Length = static_cast<USHORT>(path.size() * sizeof(wchar_t));
    object.MaximumLength = object.Length;
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &object, OBJ_CASE_INSENSITIVE, systemHandle(folder),
                               nullptr);
    IO_STATUS_BLOCK status;
    ::HANDLE opened = kNoSystemHandle;
    const NTSTATUS result = NtCreateFile(&opened, access | SYNCHRONIZE, &attributes, &status,
                                         nullptr, FILE_ATTRIBUTE_NORMAL, kShareAll, disposition,
                                         options | kNoFollow, nullptr, 0);
    if (!NT_SUCCESS(result)) {
        SetLastError(RtlNtStatusToDosError(result));
        return kNoSystemHandle;
    }
    return opened;
}

// The attributes folder's listing gives name, or INVALID_FILE_ATTRIBUTES when it has no such
// entry. Wine opens the target of a link whatever the options say, and shows a link to a folder
// as a reparse point only here, by name.
DWORD listedAttributes(HANDLE folder, std::wstring name) {
    const ::HANDLE listing =
        openRelative(folder, std::wstring(), FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (listing == kNoSystemHandle) {
        return INVALID_FILE_ATTRIBUTES;
    }
    UNICODE_STRING pattern;
    pattern.Buffer = name.data();
    pattern.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t));
    pattern.MaximumLength = pattern.Length;
    alignas(LONGLONG) unsigned char buffer[sizeof(FILE_DIRECTORY_INFORMATION) + MAX_PATH * 2];
    IO_STATUS_BLOCK status;
    const NTSTATUS result =
        NtQueryDirectoryFile(listing, nullptr, nullptr, nullptr, &status, buffer, sizeof buffer,
                             FileDirectoryInformation, TRUE, &pattern, TRUE);
    ::CloseHandle(listing);
    if (!NT_SUCCESS(result)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return reinterpret_cast<const FILE_DIRECTORY_INFORMATION*>(buffer)->FileAttributes;
}

// name in folder, opened as itself when it is a link. A name whose folder entry is a link is
// refused when refuseLinks, however the handle came out.
::HANDLE openAt(HANDLE folder, const std::string& name, ACCESS_MASK access, ULONG disposition,
                ULONG options, bool refuseLinks = true) {
    if (folder == kInvalidHandle || !singleComponent(name)) {
        SetLastError(ERROR_INVALID_NAME);
        return kNoSystemHandle;
    }
    const std::wstring path = wide(name);
    const ::HANDLE opened = openRelative(folder, path, access, disposition, options);
    if (opened != kNoSystemHandle && refuseLinks) {
        const DWORD listed = listedAttributes(folder, path);
        if (listed != INVALID_FILE_ATTRIBUTES && (listed & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            ::CloseHandle(opened);
            SetLastError(ERROR_CANT_ACCESS_FILE);
            return kNoSystemHandle;
        }
    }
    return opened;
}

DWORD attributesOf(::HANDLE handle) {
    FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag)) {
        return INVALID_FILE_ATTRIBUTES;
    }
    return tag.FileAttributes;
}

bool isLink(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool isFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           !isLink(attributes);
}

bool isFile(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// handle when keep says its attributes are wanted, else closed and invalid.
HANDLE keepIf(::HANDLE handle, bool (*keep)(DWORD)) {
    if (handle == kNoSystemHandle) {
        return kInvalidHandle;
    }
    if (!keep(attributesOf(handle))) {
        ::CloseHandle(handle);
        return kInvalidHandle;
    }
    return ourHandle(handle);
}

// Deletes what handle names when it closes; closes it either way.
bool deleteAndClose(::HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    const bool marked =
        SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    ::CloseHandle(handle);
    return marked;
}

// Which file a handle is open on: the volume and the file's number there.
struct FileId {
    DWORD volume = 0;
    DWORD high = 0;
    DWORD low = 0;

    bool operator<(const FileId& other) const {
        return std::tie(volume, high, low) < std::tie(other.volume, other.high, other.low);
    }
};

bool fileIdOf(::HANDLE handle, FileId* id) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(handle, &info)) {
        return false;
    }
    *id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

// The holds taken by tryLock, by folder handle: each ends when its handle closes. The system
// drops a semaphore with the last handle to it, so a hold also ends with the process.
std::mutex holdsMutex;
std::map<HANDLE, ::HANDLE> holdsByFolder;

void closeFolder(HANDLE handle) {
    if (handle == kInvalidHandle) {
        return;
    }
    ::HANDLE hold = nullptr;
    {
        std::lock_guard<std::mutex> lock(holdsMutex);
        const auto it = holdsByFolder.find(handle);
        if (it != holdsByFolder.end()) {
            hold = it->second;
            holdsByFolder.erase(it);
        }
    }
    if (hold != nullptr) {
        ReleaseSemaphore(hold, 1, nullptr);
        ::CloseHandle(hold);
    }
    ::CloseHandle(systemHandle(handle));
}

}  // namespace

Folder::~Folder() {
    closeFolder(handle_);
}

Folder::Folder(Folder&& other) noexcept : handle_(std::exchange(other.handle_, kInvalidHandle)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    if (this != &other) {
        closeFolder(handle_);
        handle_ = std::exchange(other.handle_, kInvalidHandle);
    }
    return *this;
}

Folder Folder::open(const std::string& path) {
    ::HANDLE handle = ::CreateFileA(nativePath(path).c_str(), kFolderAccess, kShareAll, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return Folder(handle == kNoSystemHandle ? kInvalidHandle : keepIf(handle, [](DWORD attributes) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }));
}

Folder Folder::openFolder(const std::string& name) const {
    return Folder(keepIf(openAt(handle_, name, kFolderAccess, FILE_OPEN,
                                FILE_DIRECTORY_FILE | FILE_OPEN_FOR_BACKUP_INTENT),
                         isFolder));
}

bool Folder::createFolder(const std::string& name) const {
    const ::HANDLE made =
        openAt(handle_, name, FILE_LIST_DIRECTORY, FILE_CREATE, FILE_DIRECTORY_FILE, false);
    if (made == kNoSystemHandle) {
        return false;
    }
    ::CloseHandle(made);
    return true;
}

HANDLE Folder::createFile(const std::string& name) const {
    // Opened before it is emptied: a link found there is refused, not written through.
    const HANDLE file =
        keepIf(openAt(handle_, name, GENERIC_WRITE, FILE_OPEN_IF, FILE_NON_DIRECTORY_FILE), isFile);
    FILE_END_OF_FILE_INFO end{};
    if (file != kInvalidHandle &&
        !SetFileInformationByHandle(systemHandle(file), FileEndOfFileInfo, &end, sizeof end)) {
        ::CloseHandle(systemHandle(file));
        return kInvalidHandle;
    }
    return file;
}

HANDLE Folder::openFile(const std::string& name) const {
    return keepIf(openAt(handle_, name, GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE), isFile);
}

bool Folder::canRead(const std::string& name) const {
    const HANDLE file = openFile(name);
    if (file == kInvalidHandle) {
        return false;
    }
    ::CloseHandle(systemHandle(file));
    return true;
}

namespace {

// name opened for deletion as itself, and whether it is a link or a folder. Where the handle
// reached what a link names (Wine, whose links show as such only in the listing), nothing is
// opened: deleting through it would delete the link's target.
struct Doomed {
    ::HANDLE handle = kNoSystemHandle;
    bool link = false;
    bool folder = false;
};

Doomed openDoomed(HANDLE folder, const std::string& name) {
    Doomed doomed;
    doomed.handle = openAt(folder, name, DELETE | FILE_READ_ATTRIBUTES, FILE_OPEN, 0, false);
    if (doomed.handle == kNoSystemHandle) {
        return doomed;
    }
    const DWORD attributes = attributesOf(doomed.handle);
    doomed.link = isLink(attributes);
    doomed.folder = isFolder(attributes);
    if (!doomed.link && isLink(listedAttributes(folder, wide(name)))) {
        ::CloseHandle(doomed.handle);
        doomed.handle = kNoSystemHandle;
    }
    return doomed;
}

}  // namespace

bool Folder::deleteFile(const std::string& name) const {
    const Doomed doomed = openDoomed(handle_, name);
    if (doomed.handle == kNoSystemHandle) {
        return false;
    }
    if (doomed.folder) {
        ::CloseHandle(doomed.handle);
        return false;
    }
    return deleteAndClose(doomed.handle);
}

bool Folder::removeFolder(const std::string& name) const {
    const Doomed doomed = openDoomed(handle_, name);
    if (doomed.handle == kNoSystemHandle) {
        return false;
    }
    if (!doomed.folder && !doomed.link) {
        ::CloseHandle(doomed.handle);
        return false;
    }
    return deleteAndClose(doomed.handle);
}

Folder::Move Folder::move(const std::string& from, const Folder& target,
                          const std::string& to) const {
    if (target.handle_ == kInvalidHandle || !singleComponent(to)) {
        return Move::failed;
    }
    const ::HANDLE source = openAt(handle_, from, DELETE | SYNCHRONIZE, FILE_OPEN, 0, false);
    if (source == kNoSystemHandle) {
        return Move::failed;
    }
    const std::wstring name = wide(to);
    std::vector<unsigned char> buffer(sizeof(FILE_RENAME_INFORMATION) +
                                      name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
    rename->ReplaceIfExists = FALSE;
    rename->RootDirectory = systemHandle(target.handle_);
    rename->FileNameLength = static_cast<ULONG>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    IO_STATUS_BLOCK status;
    const NTSTATUS result =
        NtSetInformationFile(source, &status, rename, static_cast<ULONG>(buffer.size()),
                             static_cast<FILE_INFORMATION_CLASS>(FileRenameInformation));
    ::CloseHandle(source);
    if (NT_SUCCESS(result)) {
        return Move::moved;
    }
    const ULONG error = RtlNtStatusToDosError(result);
    return error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? Move::targetExists
                                                                       : Move::failed;
}

std::vector<Folder::Entry> Folder::list() const {
    std::vector<Entry> entries;
    // A handle of its own: the listing's position must not be shared with this one.
    if (handle_ == kInvalidHandle) {
        return entries;
    }
    const ::HANDLE listing =
        openRelative(handle_, std::wstring(), kFolderAccess, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (listing == kNoSystemHandle) {
        return entries;
    }
    alignas(LONGLONG) unsigned char buffer[64 * 1024];
    while (GetFileInformationByHandleEx(listing, FileIdBothDirectoryInfo, buffer, sizeof buffer)) {
        for (std::size_t at = 0;;) {
            const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(buffer + at);
            const std::string name =
                narrow(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
            if (name != "." && name != "..") {
                entries.push_back({name, isFolder(entry->FileAttributes)});
            }
            if (entry->NextEntryOffset == 0) {
                break;
            }
            at += entry->NextEntryOffset;
        }
    }
    ::CloseHandle(listing);
    return entries;
}

bool Folder::holds(const std::string& name, const Folder& child) const {
    const ::HANDLE named = openAt(handle_, name, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (named == kNoSystemHandle) {
        return false;
    }
    FileId namedId;
    FileId heldId;
    const bool same = fileIdOf(named, &namedId) && child.handle_ != kInvalidHandle &&
                      fileIdOf(systemHandle(child.handle_), &heldId) && !(namedId < heldId) &&
                      !(heldId < namedId);
    ::CloseHandle(named);
    return same;
}

bool Folder::tryLock() const {
    FileId id;
    if (handle_ == kInvalidHandle || !fileIdOf(systemHandle(handle_), &id)) {
        return false;
    }
    std::lock_guard<std::mutex> lock(holdsMutex);
    if (holdsByFolder.count(handle_) != 0) {
        return true;
    }
    char name[64];
    std::snprintf(name, sizeof name, "fenwix-folder-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(id.volume), static_cast<unsigned long>(id.high),
                  static_cast<unsigned long>(id.low));
    const ::HANDLE hold = openSharedSemaphore(name);
    if (hold == nullptr) {
        return false;
    }
    if (WaitForSingleObject(hold, 0) != WAIT_OBJECT_0) {
        ::CloseHandle(hold);
        return false;
    }
    holdsByFolder.emplace(handle_, hold);
    return true;
}

}  // namespace platform
