// The symbolic links the tests plant. Linux makes links for anyone; Windows only with the right
// to (or in developer mode), and Wine only where it implements them, so a test that needs one
// asks makeLink and skips when the system makes none.
#ifndef FENWIX_TESTS_SUPPORT_LINKS_H
#define FENWIX_TESTS_SUPPORT_LINKS_H

#ifdef _WIN32
#include <windows.h>
#endif

#include <filesystem>
#include <string>
#include <system_error>

namespace fenwix_test {

// Whether path is a symbolic link (on Windows, any reparse point) itself.
inline bool isLink(const std::string& path) {
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
#else
    std::error_code error;
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
#endif
}

// A link at link to the folder or file target; false when the system made none.
inline bool makeLink(const std::string& target, const std::string& link, bool folder) {
#ifdef _WIN32
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && isLink(link);
#else
    std::error_code error;
    if (folder) {
        std::filesystem::create_directory_symlink(target, link, error);
    } else {
        std::filesystem::create_symlink(target, link, error);
    }
    return !error;
#endif
}

}  // namespace fenwix_test

#endif
