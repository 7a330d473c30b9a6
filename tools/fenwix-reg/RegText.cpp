/*
 * Reads registry editor files into a list of changes and writes keys and values back in the same
 * form. Reading first brings the whole file to Windows-1252, then takes it line by line: the
 * header fixes the version, a key line sets the key for the values below it, and parseData turns
 * what follows '=' into a type and raw bytes. Writing goes the other way: the header, keys and
 * values are put together as 8-bit text with bare line feeds, and encodeRegText turns the finished
 * text into the file's bytes.
 */
#include "RegText.h"

#include "CodePage.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <sstream>

namespace regtool {
namespace {

// Both roots are accepted when reading, but only the long one is written.
constexpr const char* kLongRoot = "HKEY_LOCAL_MACHINE";
constexpr const char* kShortRoot = "HKLM";
constexpr const char* kHeader4 = "REGEDIT4";
constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";

// The types whose data is text, which version 5 writes as UTF-16LE.
bool isTextType(platform::DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == 7;
}

// The file's text in Windows-1252, from 8-bit text (taken as it is), UTF-8 with a byte-order
// mark or UTF-16LE with one, decoded line by line so that a replaced character can be placed.
bool decodeFile(const std::string& bytes, std::string* text, std::string* error,
                std::vector<int>* replacedLines) {
    // The byte-order mark alone decides the encoding. A file shorter than a mark simply does not
    // match it.
    const bool utf16 = bytes.compare(0, 2, "\xFF\xFE") == 0;
    const bool utf8 = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) {
        *error = "a UTF-16 big-endian file; save it as UTF-16 little-endian (\"Unicode\") or ANSI";
        return false;
    }
    if (!utf16 && !utf8) {
        *text = bytes;
        return true;
    }
    const std::size_t unit = utf16 ? 2 : 1;
    const std::string body = bytes.substr(utf16 ? 2 : 3);
    // Checked before the split, which looks at body[end + 1] and relies on whole two-byte units.
    if (body.size() % unit != 0) {
        *error = "the UTF-16 text ends in the middle of a character";
        return false;
    }
    text->clear();
    int line = 1;
    for (std::size_t start = 0; start < body.size(); ++line) {
        std::size_t end = start;
        // Moving by whole units keeps the bytes aligned, and the high byte must be zero: U+010A
        // also has the low byte 0x0A but ends no line.
        while (end < body.size() && !(body[end] == '\n' && (unit == 1 || body[end + 1] == '\0'))) {
            end += unit;
        }
        bool replaced = false;
        const std::string part = body.substr(start, end - start);
        *text += utf16 ? ansiFromUtf16(part, &replaced) : ansiFromUtf8(part, &replaced);
        if (replaced) {
            // Counted as lines of the file from 1, the same way parseRegText counts them, so both
            // can add to one list.
            replacedLines->push_back(line);
        }
        if (end < body.size()) {
            *text += '\n';
        }
        // After a last line without a line feed this lies past the end, which stops the loop.
        start = end + unit;
    }
    return true;
}

// Strips spaces and tabs only; a text of nothing else gives an empty one.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    return s.substr(first, s.find_last_not_of(" \t") + 1 - first);
}

// The inverse of unquote: only backslash and quote are escaped, so C:\a becomes "C:\\a". Line
// breaks are not, which is why writeValue sends data containing them out as bytes.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + '"';
}

// Reads a quoted text at in[*pos] (which is '"'), leaving *pos after the closing quote.
bool unquote(const std::string& in, std::size_t* pos, std::string* text) {
    text->clear();
    for (std::size_t i = *pos + 1; i < in.size(); ++i) {
        if (in[i] == '"') {
            *pos = i + 1;
            return true;
        }
        if (in[i] == '\\') {
            if (++i == in.size() || (in[i] != '\\' && in[i] != '"')) {
                return false;
            }
        }
        *text += in[i];
    }
    return false;
}

// The characters are checked first because strtoul by itself would also take leading spaces, a
// sign or 0x. Callers allow at most 8 digits, so the value fits in 32 bits.
bool hexDigits(const std::string& s, std::size_t maxDigits, unsigned long* value) {
    if (s.empty() || s.size() > maxDigits ||
        s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return false;
    }
    *value = std::strtoul(s.c_str(), nullptr, 16);
    return true;
}

// An empty list is valid and gives no bytes. An empty item, as in "01,,02", fails in hexDigits.
bool hexBytes(const std::string& list, std::string* bytes) {
    bytes->clear();
    const std::string all = trim(list);
    std::size_t start = 0;
    while (start < all.size()) {
        auto comma = all.find(',', start);
        if (comma == std::string::npos) {
            comma = all.size();
        }
        unsigned long byte = 0;
        if (!hexDigits(trim(all.substr(start, comma - start)), 2, &byte)) {
            return false;
        }
        *bytes += static_cast<char>(byte);
        start = comma + 1;
    }
    // The loop ends right after a trailing comma without seeing an empty item, so "01," has to be
    // refused here.
    return all.empty() || all.back() != ',';
}

// The data after '=' of a value line. In a version 5 file the data of the text types is
// UTF-16LE (converted; *replaced says whether a character became '?'), unless it has an odd
// number of bytes, which no text of that form has: such data is kept as it is.
bool parseData(const std::string& text, bool version5, RegChange* change, bool* replaced) {
    if (text == "-") {
        change->kind = RegChange::kDeleteValue;
        return true;
    }
    change->kind = RegChange::kSetValue;
    if (!text.empty() && text[0] == '"') {
        std::size_t end = 0;
        change->type = REG_SZ;
        // Anything after the closing quote makes the data invalid.
        if (!unquote(text, &end, &change->data) || end != text.size()) {
            return false;
        }
        // Stored text carries its terminating NUL, which the quoted form leaves out; writeValue
        // drops it again.
        change->data += '\0';
        return true;
    }
    if (text.compare(0, 6, "dword:") == 0) {
        unsigned long value = 0;
        if (!hexDigits(text.substr(6), 8, &value)) {
            return false;
        }
        change->type = REG_DWORD;
        change->data.clear();
        // Lowest byte first, on any host: dword:0000000a is stored as 0a 00 00 00.
        for (int i = 0; i < 4; ++i) {
            change->data += static_cast<char>(value >> (8 * i) & 0xff);
        }
        return true;
    }
    if (text.compare(0, 4, "hex:") == 0) {
        change->type = REG_BINARY;
        return hexBytes(text.substr(4), &change->data);
    }
    if (text.compare(0, 4, "hex(") == 0) {
        // The type between the parentheses is hexadecimal too, and any number of up to 8 digits is
        // taken.
        const auto close = text.find("):", 4);
        unsigned long type = 0;
        if (close == std::string::npos || !hexDigits(text.substr(4, close - 4), 8, &type)) {
            return false;
        }
        change->type = static_cast<platform::DWORD>(type);
        if (!hexBytes(text.substr(close + 2), &change->data)) {
            return false;
        }
        // In a version 5 file hex(1):41,00,ac,20,00,00 becomes the bytes 41 80 00. In a version 4
        // file the listed bytes are already the data.
        if (version5 && isTextType(change->type) && change->data.size() % 2 == 0) {
            change->data = ansiFromUtf16(change->data, replaced);
        }
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> keyPathOf(const std::string& fullName) {
    std::string rest;
    for (const char* root : {kLongRoot, kShortRoot}) {
        const std::string prefix = root;
        if (fullName.size() >= prefix.size() &&
            strncasecmp(fullName.c_str(), root, prefix.size()) == 0 &&
            (fullName.size() == prefix.size() || fullName[prefix.size()] == '\\')) {
            // The min covers a bare root: skipping a backslash that is not there would start past
            // the end, and substr would throw.
            rest = fullName.substr(std::min(fullName.size(), prefix.size() + 1));
            if (!rest.empty() && rest.back() == '\\') {
                rest.pop_back();
            }
            if (rest.find("\\\\") != std::string::npos || (!rest.empty() && rest.front() == '\\')) {
                return std::nullopt;
            }
            return rest;
        }
    }
    return std::nullopt;
}

// Stops at the first bad line with its number in *error. Changes are appended in file order, and
// those read before the failure stay in *changes, so a caller must heed the result before using
// them.
bool parseRegText(std::istream& file, std::vector<RegChange>* changes, std::string* error,
                  std::vector<int>* replacedLines) {
    std::string text;
    if (!decodeFile(std::string(std::istreambuf_iterator<char>(file), {}), &text, error,
                    replacedLines)) {
        return false;
    }
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool headerSeen = false;
    bool version5 = false;
    // The key that value lines belong to; none before the first key and after a deletion.
    std::optional<std::string> currentKey;
    const auto fail = [&](int at, const std::string& what) {
        *error = "line " + std::to_string(at) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        // Errors and changes carry the line where an entry starts, while number runs on over
        // continuation lines to stay in step with the file.
        const int lineNumber = ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // A hex list may go on over several lines, each but the last ending in a backslash.
        while (!trim(line).empty() && trim(line).back() == '\\' &&
               trim(line).find("=hex") != std::string::npos) {
            std::string next;
            if (!std::getline(in, next)) {
                return fail(lineNumber, "the value goes on past the end of the file");
            }
            ++number;
            if (!next.empty() && next.back() == '\r') {
                next.pop_back();
            }
            line = trim(line);
            line.pop_back();
            line += trim(next);
        }
        line = trim(line);
        if (line.empty() || line[0] == ';') {
            continue;
        }
        // The header must be the first line that is neither blank nor a comment, and must match
        // exactly, case included.
        if (!headerSeen) {
            if (line != kHeader4 && line != kHeader5) {
                return fail(lineNumber,
                            std::string("expected the header ") + kHeader4 + " or " + kHeader5);
            }
            headerSeen = true;
            version5 = line == kHeader5;
            continue;
        }
        if (line[0] == '[') {
            if (line.back() != ']') {
                return fail(lineNumber, "a key line must end with ]");
            }
            // A leading minus marks a deletion. The substr below drops the brackets, and the minus
            // if there is one: both [HKLM\A] and [-HKLM\A] leave HKLM\A.
            const bool remove = line.size() > 2 && line[1] == '-';
            const auto path =
                keyPathOf(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
            if (!path) {
                return fail(lineNumber, "not a key of HKEY_LOCAL_MACHINE");
            }
            if (remove && path->empty()) {
                return fail(lineNumber, "HKEY_LOCAL_MACHINE itself cannot be deleted");
            }
            changes->push_back({remove ? RegChange::kDeleteKey : RegChange::kCreateKey, *path, "",
                                REG_NONE, "", lineNumber});
            currentKey = remove ? std::nullopt : path;
            continue;
        }
        RegChange change{
            RegChange::kSetValue, currentKey.value_or(""), "", REG_NONE, "", lineNumber};
        // For @ the name stays empty, which stands for the key's default value, and the data
        // starts after that one character. For a quoted name unquote moves pos past the closing
        // quote.
        std::size_t pos = 1;
        if (line[0] == '"') {
            pos = 0;
            if (!unquote(line, &pos, &change.name)) {
                return fail(lineNumber, "the value name is not a closed, properly escaped text");
            }
        } else if (line[0] != '@') {
            return fail(lineNumber, "expected [key], \"name\"=data or @=data");
        }
        const std::string rest = trim(line.substr(pos));
        if (rest.empty() || rest[0] != '=') {
            return fail(lineNumber, "expected = after the value name");
        }
        bool replaced = false;
        if (!parseData(trim(rest.substr(1)), version5, &change, &replaced)) {
            return fail(lineNumber, "the data is not \"text\", dword:, hex:, hex(type): or -");
        }
        // Decoding may already have listed this line, and each line is listed once. Characters
        // lost from a hex list are placed at the line where its value starts.
        if (replaced && std::find(replacedLines->begin(), replacedLines->end(), lineNumber) ==
                            replacedLines->end()) {
            replacedLines->push_back(lineNumber);
        }
        // Checked after the syntax, so a malformed line is reported as such even where no key is
        // open.
        if (!currentKey) {
            return fail(lineNumber, "a value must follow a [key] line");
        }
        changes->push_back(std::move(change));
    }
    if (!headerSeen) {
        // An empty file, or one of blank lines and comments, gets here; the error names the line
        // after the last.
        return fail(number + 1, std::string("expected the header ") + kHeader4 + " or " + kHeader5);
    }
    // Decoding adds its lines before parsing adds any, so the two runs have to be merged into
    // order.
    std::sort(replacedLines->begin(), replacedLines->end());
    return true;
}

std::string regHeader(int version) {
    return version == kRegVersion5 ? kHeader5 : kHeader4;
}

void writeKey(std::ostream& out, const std::string& key) {
    // The line feed in front leaves a blank line before each key. An empty key is the root and
    // gets no backslash.
    out << '\n' << '[' << kLongRoot << (key.empty() ? "" : "\\") << key << "]\n";
}

void writeValue(std::ostream& out, const std::string& name, platform::DWORD type,
                const std::string& data, int version) {
    out << (name.empty() ? std::string("@") : quoted(name)) << '=';
    // A quoted text is one line of one NUL-free text; any other REG_SZ goes out as bytes.
    const bool plainText = type == REG_SZ && !data.empty() && data.back() == '\0' &&
                           data.find_first_of(std::string("\0\r\n", 3)) == data.size() - 1;
    if (plainText) {
        out << quoted(data.substr(0, data.size() - 1)) << '\n';
        return;
    }
    // A REG_DWORD of any other size does not fit the dword form and goes out as hex(4) with the
    // bytes it has.
    if (type == REG_DWORD && data.size() == 4) {
        unsigned long value = 0;
        // Starts from the highest byte, undoing the order parseData stores: 0a 00 00 00 gives
        // 0000000a.
        for (int i = 3; i >= 0; --i) {
            value = value << 8 | static_cast<unsigned char>(data[i]);
        }
        char digits[9];
        std::snprintf(digits, sizeof digits, "%08lx", value);
        out << "dword:" << digits << '\n';
        return;
    }
    char prefix[24];
    if (type == REG_BINARY) {
        std::snprintf(prefix, sizeof prefix, "hex:");
    } else {
        std::snprintf(prefix, sizeof prefix, "hex(%x):", type);
    }
    out << prefix;
    // In version 5 each text byte becomes two, so REG_EXPAND_SZ data 41 00 is written as
    // hex(2):41,00,00,00, which parseData turns back into 41 00.
    const std::string bytes =
        version == kRegVersion5 && isTextType(type) ? utf16FromAnsi(data) : data;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%s%02x", i == 0 ? "" : ",",
                      static_cast<unsigned char>(bytes[i]));
        out << byte;
    }
    out << '\n';
}

// Meant for the whole text at once, as each version 5 call puts a byte-order mark in front. The
// line ends become CR LF before the conversion, while each is still a single byte.
std::string encodeRegText(const std::string& text, int version) {
    if (version != kRegVersion5) {
        return text;
    }
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    return "\xFF\xFE" + utf16FromAnsi(crlf);
}

}  // namespace regtool
