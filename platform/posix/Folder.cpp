/*
 * Works on a folder through an open descriptor, so entry names are looked up in the folder held
 * even when its path is renamed or replaced meanwhile. Each Folder owns its descriptor and closes
 * it once; fd_ is -1 after a failed opening or a move. Files opened here are handed out as HANDLEs
 * that outlive the Folder, and the caller closes them.
 */
#include "platform/Folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr int kNoFollowOpen = O_NOFOLLOW | O_CLOEXEC;

int retryOpenAt(int folder, const char* name, int flags, mode_t mode = 0) {
    int fd = -1;
    do {
        fd = ::openat(folder, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// A regular file (not a link, not a folder) opened for reading, or -1.
int openRegularFile(int folder, const char* name) {
    const int fd = retryOpenAt(folder, name, O_RDONLY | kNoFollowOpen);
    struct stat st;
    // The check is made on the descriptor, not the name, so it concerns the very file that is
    // later read.
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool isLink(int folder, const char* name) {
    struct stat st;
    return ::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

Folder::~Folder() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Folder::Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
    // Without this test a self-move would close the descriptor and then keep its number.
    if (this != &other) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

// This starting folder may be reached through a link; openFolder refuses one.
Folder Folder::open(const std::string& path) {
    return Folder(
        retryOpenAt(AT_FDCWD, nativePath(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Folder Folder::openFolder(const std::string& name) const {
    return Folder(retryOpenAt(fd_, name.c_str(), O_RDONLY | O_DIRECTORY | kNoFollowOpen));
}

bool Folder::createFolder(const std::string& name) const {
    return ::mkdirat(fd_, name.c_str(), 0755) == 0;
}

HANDLE Folder::createFile(const std::string& name) const {
    const int fd =
        retryOpenAt(fd_, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | kNoFollowOpen, 0644);
    return fd >= 0 ? fd : kInvalidHandle;
}

HANDLE Folder::openFile(const std::string& name) const {
    const int fd = openRegularFile(fd_, name.c_str());
    return fd >= 0 ? fd : kInvalidHandle;
}

bool Folder::canRead(const std::string& name) const {
    const int fd = openRegularFile(fd_, name.c_str());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool Folder::deleteFile(const std::string& name) const {
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
}

bool Folder::removeFolder(const std::string& name) const {
    if (::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0) {
        return true;
    }
    // A link to a folder fails above with ENOTDIR. Then the link itself is removed, and what it
    // points to stays.
    return errno == ENOTDIR && isLink(fd_, name.c_str()) && deleteFile(name);
}

Folder::Move Folder::move(const std::string& from, const Folder& target,
                          const std::string& to) const {
    if (::renameat2(fd_, from.c_str(), target.fd_, to.c_str(), RENAME_NOREPLACE) == 0) {
        return Move::moved;
    }
    if (errno == EEXIST) {
        return Move::targetExists;
    }
    // EINVAL also comes from moving a folder below itself; the plain rename then fails the same
    // way and gives Move::failed.
    if (errno != EINVAL) {
        return Move::failed;
    }
    // A file system that cannot promise not to replace: a plain rename replaces no folder
    // that holds anything, and the caller looks at what it finds before moving.
    struct stat st;
    if (::fstatat(target.fd_, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        return Move::targetExists;
    }
    if (::renameat(fd_, from.c_str(), target.fd_, to.c_str()) == 0) {
        return Move::moved;
    }
    return errno == EEXIST || errno == ENOTEMPTY || errno == ENOTDIR ? Move::targetExists
                                                                     : Move::failed;
}

std::vector<Folder::Entry> Folder::list() const {
    std::vector<Entry> entries;
    // A descriptor of its own: the listing's position must not be shared with this handle.
    const int fd = retryOpenAt(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success the listing owns fd, and closedir closes both; on failure fd must be closed here.
    // An empty result can thus mean a failure as well as an empty folder.
    DIR* listing = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (listing == nullptr) {
        if (fd >= 0) {
            ::close(fd);
        }
        return entries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) {
            continue;
        }
        // A link to a folder is not listed as a folder, so a walk down the tree does not leave it;
        // the fallback for DT_UNKNOWN keeps this by not following links.
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            folder =
                ::fstatat(fd_, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.push_back({entry->d_name, folder});
    }
    ::closedir(listing);
    return entries;
}

bool Folder::holds(const std::string& name, const Folder& child) const {
    struct stat named;
    struct stat held;
    // Device and inode together identify a file, so this tells whether name still leads to the
    // folder child has open. A link put in its place has an inode of its own and gives false.
    return ::fstatat(fd_, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(child.fd_, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

bool Folder::tryLock() const {
    int result = -1;
    do {
        // The lock belongs to this opening of the folder and lasts until its descriptor is closed,
        // so the Folder must be kept as long as the lock is needed. A second opening is refused at
        // once, even within this process.
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace platform
