// The store's texts are 8-bit in the ANSI code page that Windows uses for them, Windows-1252;
// the registry editor's files of version 5 are UTF-16. These convert between the two. The five
// bytes Windows-1252 leaves unassigned stand for the control characters of the same number, as
// Windows converts them, so every 8-bit text goes to UTF-16 and back unchanged. A character
// that has no byte in Windows-1252 becomes '?'.
#ifndef FENWIX_TOOLS_CODE_PAGE_H
#define FENWIX_TOOLS_CODE_PAGE_H

#include <string>

namespace regtool {

// The characters of UTF-16LE bytes (an odd last byte is ignored) or UTF-8 bytes, in
// Windows-1252. Each character without a byte there, and each malformed sequence, becomes '?',
// and *replaced says whether any did.
std::string ansiFromUtf16(const std::string& utf16, bool* replaced);
std::string ansiFromUtf8(const std::string& utf8, bool* replaced);

// The UTF-16LE bytes of a Windows-1252 text.
std::string utf16FromAnsi(const std::string& ansi);

}  // namespace regtool

#endif
