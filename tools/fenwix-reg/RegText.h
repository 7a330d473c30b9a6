// The .reg text format of registry exports, as fenwix-reg reads and writes it.
//
// Written: a header ("REGEDIT4", or "Windows Registry Editor Version 5.00" for version 5), then
// for each key a "[HKEY_LOCAL_MACHINE\path]" line followed by its values: "name"="text"
// (backslash and quote escaped) for a REG_SZ of exactly one line of text and its NUL,
// "name"=dword:%08x for a four-byte REG_DWORD, hex:bytes for REG_BINARY and hex(type): for
// everything else, so that every value survives export and import byte for byte. The unnamed
// value is written @. Version 4 is 8-bit text with LF line ends; version 5 is UTF-16LE with a
// byte-order mark and CR LF line ends, and the data of the text types (hex(1), hex(2), hex(7))
// is UTF-16LE too, as the Windows registry editor writes them.
//
// Read: the same under either header, in 8-bit text, UTF-8 with a byte-order mark or UTF-16LE
// with one, plus "[-key]" (delete the key tree), "name"=- (delete the value), comments (;) and
// hex lists continued on the next line with a trailing backslash. HKLM may stand for
// HKEY_LOCAL_MACHINE. Texts are converted to the store's Windows-1252 (CodePage.h).
#ifndef FENWIX_TOOLS_REG_TEXT_H
#define FENWIX_TOOLS_REG_TEXT_H

#include "platform/Registry.h"

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace regtool {

// One change a .reg file asks for. Key paths are below HKEY_LOCAL_MACHINE ("" is the root).
struct RegChange {
    enum Kind { kCreateKey, kDeleteKey, kSetValue, kDeleteValue };
    Kind kind;
    std::string key;
    std::string name;
    platform::DWORD type = REG_NONE;
    std::string data;
    // Where the file asked for it, for messages.
    int line = 0;
};

// The path below HKEY_LOCAL_MACHINE of a full key name, or nothing when it names another root
// or has an empty component.
std::optional<std::string> keyPathOf(const std::string& fullName);

// The changes of a whole file, or the first error ("line N: what is wrong"). replacedLines
// gets the lines where a character without a Windows-1252 byte became '?'.
bool parseRegText(std::istream& in, std::vector<RegChange>* changes, std::string* error,
                  std::vector<int>* replacedLines);

// The file versions written: 4 (REGEDIT4) and 5.
constexpr int kRegVersion4 = 4;
constexpr int kRegVersion5 = 5;

// A whole file's text is made of its header line and then, for each key, writeKey and the
// writeValue lines, as 8-bit text with LF line ends; encodeRegText turns that into the bytes
// of the file.
std::string regHeader(int version);
void writeKey(std::ostream& out, const std::string& key);
void writeValue(std::ostream& out, const std::string& name, platform::DWORD type,
                const std::string& data, int version);
std::string encodeRegText(const std::string& text, int version);

}  // namespace regtool

#endif
