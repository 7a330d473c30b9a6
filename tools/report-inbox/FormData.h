// The body of an application/x-www-form-urlencoded post.
#ifndef FENWIX_TOOLS_REPORT_INBOX_FORM_DATA_H
#define FENWIX_TOOLS_REPORT_INBOX_FORM_DATA_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace inbox {

// The decoded value of the first field called name: "+" is a space and "%XX" the byte XX. A "%"
// not followed by two hexadecimal digits stays as it is. Empty when there is no such field.
std::optional<std::string> formField(std::string_view body, std::string_view name);

// The byte that the two hexadecimal digits at text[at] write (either case), or -1 where there
// are not two such digits.
int hexByte(std::string_view text, std::size_t at);

}  // namespace inbox

#endif
