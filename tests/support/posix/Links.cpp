/*
 * Creates and recognises symbolic links, reporting errors through return values instead of
 * exceptions.
 */
#include "tests/support/Links.h"

#include <filesystem>
#include <system_error>

namespace fenwix_test {

bool isLink(const std::string& path) {
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link still counts; a missing path
    // gives false.
    return std::filesystem::is_symlink(std::filesystem::symlink_status(path, error));
}

bool makeLink(const std::string& target, const std::string& link, bool folder) {
    std::error_code error;
    if (folder) {
        std::filesystem::create_directory_symlink(target, link, error);
    } else {
        std::filesystem::create_symlink(target, link, error);
    }
    return !error;
}

}  // namespace fenwix_test
