// The symbolic links the tests plant. Linux makes links for anyone; Windows only with the right
// to (or in developer mode), and Wine only where it implements them, so a test that needs one
// asks makeLink and skips when the system makes none.
#ifndef FENWIX_TESTS_SUPPORT_LINKS_H
#define FENWIX_TESTS_SUPPORT_LINKS_H

#include <string>

namespace fenwix_test {

// Whether path is a symbolic link (on Windows, any reparse point) itself.
bool isLink(const std::string& path);

// A link at link to the folder or file target; false when the system made none.
bool makeLink(const std::string& target, const std::string& link, bool folder);

}  // namespace fenwix_test

#endif
