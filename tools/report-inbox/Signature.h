// The signature that groups reports of one fault: the custom text with what changes from one
// occurrence to the next (numbers, addresses, spacing) written one way, hashed.
#ifndef FENWIX_TOOLS_REPORT_INBOX_SIGNATURE_H
#define FENWIX_TOOLS_REPORT_INBOX_SIGNATURE_H

#include <string>
#include <string_view>

namespace inbox {

// "0x" and hexadecimal digits, and runs of 8 or more hexadecimal digits with a decimal digit
// among them, become "<addr>"; other runs of decimal digits become "<n>"; each run of white
// space becomes one space, and none is kept at either end.
std::string normaliseCustomText(std::string_view text);

// 32 lower-case hexadecimal digits: BLAKE2b (libsodium), 16 bytes, of the normalised text.
std::string signatureOf(std::string_view customText);

}  // namespace inbox

#endif
