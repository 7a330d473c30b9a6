// The .reg text format of registry exports, as fenwix-reg reads and writes it.
//
// Written: a "REGEDIT4" header, then for each key a "[HKEY_LOCAL_MACHINE\path]" line followed by
// its values: "name"="text" (backslash and quote escaped) for a REG_SZ of exactly one line of
// text and its NUL, "name"=dword:%08x for a four-byte REG_DWORD, hex:bytes for REG_BINARY and hex(type):
// for everything else, so that every value survives export and import byte for byte. The
// unnamed value is written @.
//
// Read: the same, under a "REGEDIT4" or "Windows Registry Editor Version 5.00" header, plus
// "[-key]" (delete the key tree), "name"=- (delete the value), comments (;) and hex lists
// continued on the next line with a trailing backslash. HKLM may stand for HKEY_LOCAL_MACHINE.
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
    platform::DWORD type = platform::REG_NONE;
    std::string data;
    // Where the file asked for it, for messages.
    int line = 0;
};

// The path below HKEY_LOCAL_MACHINE of a full key name, or nothing when it names another root
// or has an empty component.
std::optional<std::string> keyPathOf(const std::string& fullName);

// The changes of a whole file, or the first error as "line N: what is wrong".
bool parseRegText(std::istream& in, std::vector<RegChange>* changes, std::string* error);

// One key's header line and value lines.
void writeKey(std::ostream& out, const std::string& key);
void writeValue(std::ostream& out, const std::string& name, platform::DWORD type,
                const std::string& data);
extern const char* const kRegHeader;

}  // namespace regtool

#endif
