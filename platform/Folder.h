// A folder held open by handle, and the files and folders in it named relative to that handle.
//
// No name given to a Folder is looked up through a symbolic link (on Windows, a reparse point
// plays that part): a link is never opened, written, listed or created over, and removing one
// removes the link itself. A walk that goes from folder to folder by handle therefore stays
// below where it started, even when links are planted in the tree or names are swapped for
// links while it runs.
//
// Names are single components: no slash or backslash, not "." or "..". On Windows a name may not
// end in a dot or a space either, since the system's file names drop them. Only the path given to
// open() may have several components (backslashes become slashes as in Files.h), and links in
// it are followed: it is the set-up's own folder, such as the ads folder.
//
// A Folder is used by one thread at a time; different Folders, even of the same folder, are
// independent. The Linux backend uses openat and its relatives; the Windows one opens handles
// relative to the folder's handle (NtCreateFile with a root directory) with
// FILE_OPEN_REPARSE_POINT, so that a link is opened as itself and then refused.
#ifndef FENWIX_PLATFORM_FOLDER_H
#define FENWIX_PLATFORM_FOLDER_H

#include "platform/Files.h"

#include <string>
#include <vector>

namespace platform {

class Folder final {
public:
    // An entry of a folder as listed: a link is listed as a file, whatever it points to.
    struct Entry {
        std::string name;
        bool folder;
    };

    enum class Move { moved, targetExists, failed };

    // No folder: every operation fails.
    Folder() = default;
    ~Folder();
    Folder(Folder&& other) noexcept;
    Folder& operator=(Folder&& other) noexcept;
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // The folder at path; invalid when it cannot be opened.
    static Folder open(const std::string& path);

    bool valid() const { return handle_ != kInvalidHandle; }

    // The subfolder name; invalid when name is a link or no folder.
    Folder openFolder(const std::string& name) const;
    // CreateDirectoryA: false when anything is already there or it cannot be made.
    bool createFolder(const std::string& name) const;
    // CreateFileA with GENERIC_WRITE and CREATE_ALWAYS: kInvalidHandle when name is a link or a
    // folder or cannot be created. The caller closes the handle with CloseHandle.
    HANDLE createFile(const std::string& name) const;
    // An existing file (not a link, not a folder) opened for reading; kInvalidHandle on
    // failure. The caller closes the handle with CloseHandle.
    HANDLE openFile(const std::string& name) const;
    // Whether name is a file (not a folder, not a link) that can be opened for reading.
    bool canRead(const std::string& name) const;
    // DeleteFileA: a file, or a link itself.
    bool deleteFile(const std::string& name) const;
    // RemoveDirectoryA: an empty folder, or a link itself (as Windows removes a directory link).
    bool removeFolder(const std::string& name) const;
    // MoveFileA of from in this folder to the name to in target (this folder or another on the
    // same file system): targetExists when something is already there (nothing is replaced),
    // failed on any other error.
    Move move(const std::string& from, const Folder& target, const std::string& to) const;
    // FindFirstFileA and FindNextFileA over every entry but "." and "..", in no set order;
    // empty when the folder cannot be read.
    std::vector<Entry> list() const;
    // Whether name in this folder is, right now, the folder held by child (not something put
    // in its place since child was opened).
    bool holds(const std::string& name, const Folder& child) const;

    // Takes an exclusive hold on the folder that lasts as long as this handle; false when
    // another handle (of this process or any other) holds it. The hold ends with the process,
    // however it ends.
    bool tryLock() const;

private:
    explicit Folder(HANDLE handle) : handle_(handle) {}

    // A descriptor on Linux, a handle on Windows.
    HANDLE handle_ = kInvalidHandle;
};

}  // namespace platform

#endif
