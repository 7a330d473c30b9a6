/*
 * Makes symbolic links, and recognises links by the reparse point attribute of the path itself,
 * not of its target.
 */
#include "tests/support/Links.h"

#include <windows.h>

namespace fenwix_test {

bool isLink(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool makeLink(const std::string& target, const std::string& link, bool folder) {
    const DWORD flags =
        (folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    // Success also needs the new entry to read back as a link.
    return CreateSymbolicLinkA(link.c_str(), target.c_str(), flags) && isLink(link);
}

}  // namespace fenwix_test
