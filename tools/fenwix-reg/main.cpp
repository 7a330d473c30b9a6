// fenwix-reg: reads and changes the machine store that the publisher's games share, for
// installers, publishers and players (Linux has no registry editor). It finds the store the way
// the library does.
//
// Exit status: 0 done; 1 the key or value asked for does not exist; 2 bad input or a store that
// cannot be read or changed (nothing is changed then).
#include "RegText.h"
#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

using namespace platform;

namespace {

constexpr int kAbsent = 1;
constexpr int kBadInput = 2;

const char* const kUsage =
    "usage: fenwix-reg list KEY\n"
    "       fenwix-reg get KEY NAME\n"
    "       fenwix-reg set KEY NAME (--sz TEXT | --dword N)\n"
    "       fenwix-reg delete KEY [NAME]\n"
    "       fenwix-reg export [--version 4|5] [KEY]\n"
    "       fenwix-reg import FILE|-\n"
    "KEY is HKEY_LOCAL_MACHINE\\... (or HKLM\\...).\n";

// Says what went wrong on standard error and gives the exit status.
int fail(int status, const std::string& message) {
    std::cerr << "fenwix-reg: " << message << '\n';
    return status;
}

// What the failed call was about to do, which decides what a refusal means.
enum class Access { kRead, kWrite, kDelete };

// An empty underlayPath means there is a single store. Otherwise the message names both files, so
// the user can tell the overlay from the machine store beneath it.
std::string storeName(const RegistryLayout& layout) {
    if (layout.underlayPath.empty()) {
        return layout.path;
    }
    return layout.path + " (this user's overlay over the machine store " + layout.underlayPath +
           ")";
}

// A store error in words: which store, and what is wrong with it or with the request.
std::string describe(LONG error, Access access) {
    // The layout, failedFile and reason come from the library's state at the time of this call;
    // the error code carries none of them.
    const RegistryState state = registryState();
    const std::string store = "the store " + storeName(state.layout);
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return "not found";
        case ERROR_ACCESS_DENIED:
            // The checks go from the most specific cause to the most general: a file that could
            // not be read, then a plain read, then a layout that is not writable, then a delete
            // that concerns the machine store under an overlay. Moving the writable check up would
            // answer a failed read with advice about writing.
            if (!state.failedFile.empty()) {
                return "cannot read the store " + state.failedFile + ": " + state.reason;
            }
            if (access == Access::kRead) {
                return "cannot read " + store + ": access denied";
            }
            if (!state.layout.writable) {
                return "cannot change " + store + ": this user may not write it or its folder";
            }
            if (access == Access::kDelete && !state.layout.underlayPath.empty()) {
                return "cannot delete what the machine store " + state.layout.underlayPath +
                       " holds: this user cannot change it, only the overlay " + state.layout.path;
            }
            return "cannot change " + store + ": access denied";
        // The division drops fractions, so a timeout of 2500 ms would be reported as 2 s.
        case ERROR_BUSY:
            return store + " is locked by another program (waited " +
                   std::to_string(kRegistryBusyTimeoutMs / 1000) + " s); try again when it is done";
        case ERROR_BADDB:
            if (!state.failedFile.empty()) {
                return "the store " + state.failedFile + " is damaged or not a database (" +
                       state.reason + ")";
            }
            return store + " is damaged or not a database";
        case ERROR_DISK_FULL:
            return "the disk holding " + store + " is full";
        case ERROR_OUTOFMEMORY:
            return "out of memory";
        case ERROR_KEY_DELETED:
            return "another program deleted the key, or replaced the store, meanwhile";
        case ERROR_INVALID_PARAMETER:
            return "a name is too long: a key name has at most " +
                   std::to_string(kMaxKeyNameLength) + " characters, a value name at most " +
                   std::to_string(kMaxValueNameLength);
        case ERROR_BAD_PATHNAME:
            return "the key path has an empty name between two backslashes";
        case ERROR_MORE_DATA:
            return "the value grew while it was read; try again";
        default:
            return "the store failed unexpectedly (Windows error code " + std::to_string(error) +
                   ")";
    }
}

// A name as a message quotes it: whole when short, its start when long.
std::string quotedName(const std::string& name) {
    // A name of 24 characters is shown whole; one of 25 is cut to its first 24 and three dots.
    constexpr std::size_t kShown = 24;
    return "\"" + (name.size() <= kShown ? name : name.substr(0, kShown) + "...") + "\"";
}

// Why the store would refuse these names, or "" when it would take them.
std::string nameProblem(const std::string& keyPath, const std::string* valueName) {
    // Walks the names between backslashes. When no backslash is left, find gives npos and min
    // turns it into the path's size, which makes start one past the end and stops the loop. For
    // "A\BC" (size 4) end is 1, then 4, and start goes 0, 2, 5. An empty path has no names to
    // check.
    for (std::size_t start = 0; start < keyPath.size();) {
        const std::size_t end = std::min(keyPath.find('\\', start), keyPath.size());
        if (end - start > kMaxKeyNameLength) {
            const std::string name = keyPath.substr(start, end - start);
            return "the key name " + quotedName(name) + " has " + std::to_string(name.size()) +
                   " characters; a key name has at most " + std::to_string(kMaxKeyNameLength);
        }
        start = end + 1;
    }
    // A null valueName means that no value is involved, which differs from a pointer to an empty
    // string, the unnamed value.
    if (valueName != nullptr && valueName->size() > kMaxValueNameLength) {
        return "the value name " + quotedName(*valueName) + " has " +
               std::to_string(valueName->size()) + " characters; a value name has at most " +
               std::to_string(kMaxValueNameLength);
    }
    return "";
}

// One value as the enumeration reads it. The loops in list and exportTree reuse a single object,
// so its fields hold a complete value only after readValue has returned ERROR_SUCCESS.
struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

// name's type and bytes, asked for its size first; asked again when it grew meanwhile.
LONG queryWhole(HKEY key, const std::string& name, DWORD* type, std::string* data) {
    // The call without a buffer fills in only the type and the size. The loop then reads into a
    // buffer of that size, and the resize after the read trims data when the value has shrunk in
    // between. On an error the contents of data mean nothing.
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, type, nullptr, &size);
    while (rc == ERROR_SUCCESS) {
        data->resize(size);
        rc = RegQueryValueExA(key, name.c_str(), nullptr, type,
                              reinterpret_cast<BYTE*>(data->data()), &size);
        if (rc != ERROR_MORE_DATA) {
            data->resize(size);
            return rc;
        }
        // ERROR_MORE_DATA has left the larger size in size. Setting rc back keeps the loop
        // running, so that data is enlarged and the value read again; without it the loop would
        // end here.
        rc = ERROR_SUCCESS;
    }
    return rc;
}

// Returns the enumeration's own result, so callers see ERROR_NO_MORE_ITEMS once index is past the
// last value. The data is fetched by name in a second step, so a value deleted between the two
// gives ERROR_FILE_NOT_FOUND.
LONG readValue(HKEY key, DWORD index, Value* value) {
    std::vector<char> name(kMaxValueNameLength + 1);
    // Goes in as the buffer's capacity, with room for the NUL, and comes back as the name's length
    // without it.
    DWORD nameLength = static_cast<DWORD>(name.size());
    const LONG rc =
        RegEnumValueA(key, index, name.data(), &nameLength, nullptr, nullptr, nullptr, nullptr);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    value->name.assign(name.data(), nameLength);
    return queryWhole(key, value->name, &value->type, &value->data);
}

// The form that list and get print, which is for reading and not for import. Text ends before its
// first NUL, or is taken whole when it has none, and variables in a REG_EXPAND_SZ stay unexpanded.
std::string shown(DWORD type, const std::string& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        return data.substr(0, data.find('\0'));
    }
    if (type == REG_DWORD) {
        std::uint32_t number = 0;
        // The bytes are stored lowest first, so the loop starts at the highest: 2c 01 00 00 gives
        // 0x0000012c, printed as 300. Data shorter than four bytes counts as if its high bytes
        // were zero, and bytes after the fourth are ignored.
        for (std::size_t i = std::min<std::size_t>(data.size(), 4); i > 0; --i) {
            number = number << 8 | static_cast<unsigned char>(data[i - 1]);
        }
        return std::to_string(number);
    }
    std::string hex;
    for (unsigned char c : data) {
        // Holds a space, two hex digits and the NUL. The space is left out before the first byte.
        char byte[4];
        std::snprintf(byte, sizeof byte, hex.empty() ? "%02x" : " %02x", c);
        hex += byte;
    }
    return hex;
}

const char* typeName(DWORD type) {
    switch (type) {
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        default:
            return "REG_NONE";
    }
}

// Leaves *path as it was when text names no key below HKEY_LOCAL_MACHINE.
bool keyArgument(const std::string& text, std::string* path) {
    const auto parsed = regtool::keyPathOf(text);
    if (parsed) {
        *path = *parsed;
    }
    return parsed.has_value();
}

// Opens path below HKEY_LOCAL_MACHINE, or says why not and gives the exit status.
int openKey(const std::string& path, REGSAM access, KeyHandle* key) {
    // A nonzero result means that the message has already been printed, so callers just pass it
    // on. Any access other than KEY_READ is described as a delete, because remove is the one
    // caller that opens for writing; another such caller would need its own wording.
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, key->out());
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no key HKEY_LOCAL_MACHINE\\" + path);
    }
    return rc == ERROR_SUCCESS
               ? 0
               : fail(kBadInput,
                      describe(rc, access == KEY_READ ? Access::kRead : Access::kDelete));
}

// Subkeys come first, marked by a trailing backslash, then the values as name, type and data
// separated by tabs.
int list(const std::string& path) {
    KeyHandle key;
    if (const int status = openKey(path, KEY_READ, &key); status != 0) {
        return status;
    }
    // Windows limits a key name to 255 characters, which leaves one for the NUL.
    char name[256];
    for (DWORD i = 0; RegEnumKeyA(key.get(), i, name, sizeof name) == ERROR_SUCCESS; ++i) {
        std::cout << name << "\\\n";
    }
    Value value;
    for (DWORD i = 0; readValue(key.get(), i, &value) == ERROR_SUCCESS; ++i) {
        std::cout << (value.name.empty() ? "(Default)" : value.name) << '\t' << typeName(value.type)
                  << '\t' << shown(value.type, value.data) << '\n';
    }
    return 0;
}

// A missing key and a missing value both give status 1, the first from openKey and the second from
// here; other store errors give 2.
int get(const std::string& path, const std::string& name) {
    KeyHandle key;
    if (const int status = openKey(path, KEY_READ, &key); status != 0) {
        return status;
    }
    DWORD type = REG_NONE;
    std::string data;
    const LONG rc = queryWhole(key.get(), name, &type, &data);
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no value \"" + name + "\" in HKEY_LOCAL_MACHINE\\" + path);
    }
    if (rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc, Access::kRead));
    }
    std::cout << shown(type, data) << '\n';
    return 0;
}

// Takes signed and unsigned spellings of 32 bits, from -2147483648 to 4294967295. A negative
// number is stored as its two's complement, so -1 and 0xffffffff give the same value.
bool parseDword(const std::string& text, std::uint32_t* value) {
    if (text.empty()) {
        return false;
    }
    // Decimal, or hexadecimal after 0x; a leading zero does not make it octal.
    const std::size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // Looks for the prefix after a sign, so "-0x10" is hexadecimal too. The base is chosen here
    // because base 0 would make strtoll read "010" as 8 and not as 10. For a lone "-" the position
    // equals the text's size, which compare still accepts.
    const bool hex = text.compare(digits, 2, "0x") == 0 || text.compare(digits, 2, "0X") == 0;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    // *end is the first character strtoll did not use. It refuses "12a", and also text without any
    // digits, where end stays at the start.
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > UINT32_MAX) {
        return false;
    }
    *value = static_cast<std::uint32_t>(number);
    return true;
}

// Shared by the set command and by import. RegCreateKeyA opens the key when it exists and creates
// it, with its missing parents, when it does not, so callers need not create it first.
LONG setValue(const std::string& path, const std::string& name, DWORD type,
              const std::string& data) {
    KeyHandle key;
    LONG rc = RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out());
    if (rc == ERROR_SUCCESS) {
        rc = RegSetValueExA(key.get(), name.c_str(), 0, type,
                            reinterpret_cast<const BYTE*>(data.data()),
                            static_cast<DWORD>(data.size()));
    }
    return rc;
}

int set(const std::string& path, const std::string& name, const std::string& option,
        const std::string& argument) {
    std::string data;
    DWORD type;
    if (option == "--sz") {
        type = REG_SZ;
        // The NUL is part of a REG_SZ's data and is counted in the size that is stored; export
        // relies on it to write the value as plain "text".
        data = argument + '\0';
    } else if (option == "--dword") {
        std::uint32_t number = 0;
        if (!parseDword(argument, &number)) {
            return fail(kBadInput, "not a 32-bit number: " + argument);
        }
        type = REG_DWORD;
        // Lowest byte first, whatever the byte order of the machine: 300 becomes 2c 01 00 00,
        // which shown reads back as 300.
        for (int i = 0; i < 4; ++i) {
            data += static_cast<char>(number >> (8 * i) & 0xff);
        }
    } else {
        return fail(kBadInput, std::string("expected --sz or --dword\n") + kUsage);
    }
    const LONG rc = setValue(path, name, type, data);
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc, Access::kWrite));
}

// A null name deletes the key with everything below it. An empty name deletes just the unnamed
// value, so the two must not be confused.
int remove(const std::string& path, const std::string* name) {
    if (name == nullptr) {
        // An empty path is the root, and it is refused before the store is called.
        if (path.empty()) {
            return fail(kBadInput, "HKEY_LOCAL_MACHINE itself cannot be deleted");
        }
        const LONG rc = RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
        if (rc == ERROR_FILE_NOT_FOUND) {
            return fail(kAbsent, "no key HKEY_LOCAL_MACHINE\\" + path);
        }
        return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc, Access::kDelete));
    }
    KeyHandle key;
    if (const int status = openKey(path, KEY_WRITE, &key); status != 0) {
        return status;
    }
    const LONG rc = RegDeleteValueA(key.get(), name->c_str());
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no value \"" + *name + "\" in HKEY_LOCAL_MACHINE\\" + path);
    }
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc, Access::kDelete));
}

// Writes the key, its values and then its subkeys, depth first. The values must come before the
// first subkey, since in a .reg file a value belongs to the last key line above it. path is used
// only for the text; the store is read through key.
LONG exportTree(const std::string& path, HKEY key, int version, std::ostream& out) {
    regtool::writeKey(out, path);
    Value value;
    LONG rc;
    for (DWORD i = 0; (rc = readValue(key, i, &value)) == ERROR_SUCCESS; ++i) {
        regtool::writeValue(out, value.name, value.type, value.data, version);
    }
    // ERROR_NO_MORE_ITEMS is the normal end of the enumeration. Anything else means that values
    // are missing from the text, so the export stops.
    if (rc != ERROR_NO_MORE_ITEMS) {
        return rc;
    }
    char name[256];
    for (DWORD i = 0; (rc = RegEnumKeyA(key, i, name, sizeof name)) == ERROR_SUCCESS; ++i) {
        KeyHandle child;
        if (const LONG opened = RegOpenKeyExA(key, name, 0, KEY_READ, child.out());
            opened != ERROR_SUCCESS) {
            return opened;
        }
        // Below the root the name stands alone, so that the path does not begin with a backslash.
        const std::string childPath = path.empty() ? name : path + "\\" + name;
        if (const LONG written = exportTree(childPath, child.get(), version, out);
            written != ERROR_SUCCESS) {
            return written;
        }
    }
    return rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : rc;
}

// path with every name spelled as stored, whatever case the user typed.
LONG storedSpelling(const std::string& path, std::string* stored) {
    // Stays empty unless the whole path is found.
    stored->clear();
    std::string parent;
    std::size_t start = 0;
    // Each round handles one name of the path: it opens the part found so far and searches its
    // subkeys for a match that ignores case. With a stored key Software\Fenwix, "software\FENWIX"
    // first makes parent "Software" and then "Software\Fenwix". An empty path skips the loop and
    // stays empty.
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string wanted = path.substr(start, end - start);
        KeyHandle key;
        LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ, key.out());
        char name[256];
        DWORD i = 0;
        // Stops with ERROR_SUCCESS when a name matches, and name then holds the stored spelling.
        // It stops with an error when opening fails or the subkeys run out, and the latter is
        // reported as ERROR_FILE_NOT_FOUND.
        while (rc == ERROR_SUCCESS &&
               (rc = RegEnumKeyA(key.get(), i++, name, sizeof name)) == ERROR_SUCCESS &&
               strcasecmp(name, wanted.c_str()) != 0) {
        }
        if (rc != ERROR_SUCCESS) {
            return rc == ERROR_NO_MORE_ITEMS ? ERROR_FILE_NOT_FOUND : rc;
        }
        parent += (parent.empty() ? "" : "\\") + std::string(name);
        start = end + 1;
    }
    *stored = parent;
    return ERROR_SUCCESS;
}

// The key is opened as typed first, so that a missing one gives status 1 and its own message.
// storedSpelling then supplies the path to print, and the open handle supplies the data.
int exportKey(const std::string& typed, int version) {
    KeyHandle key;
    if (const int status = openKey(typed, KEY_READ, &key); status != 0) {
        return status;
    }
    std::string path;
    if (const LONG rc = storedSpelling(typed, &path); rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc, Access::kRead));
    }
    // Written whole or not at all: a failure half-way must not leave a truncated export.
    std::ostringstream text;
    // The header, the values and the final encoding must all get the same version, because version
    // 5 also changes how the data of text types is written.
    text << regtool::regHeader(version) << '\n';
    if (const LONG rc = exportTree(path, key.get(), version, text); rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc, Access::kRead));
    }
    std::cout << regtool::encodeRegText(text.str(), version);
    return 0;
}

// Makes one change and returns the store's error. Deleting something that is already absent counts
// as done, so a file with deletions can be imported twice.
LONG apply(const regtool::RegChange& change) {
    switch (change.kind) {
        case regtool::RegChange::kCreateKey: {
            KeyHandle key;
            return RegCreateKeyA(HKEY_LOCAL_MACHINE, change.key.c_str(), key.out());
        }
        case regtool::RegChange::kDeleteKey: {
            const LONG rc = RegDeleteTreeA(HKEY_LOCAL_MACHINE, change.key.c_str());
            return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
        }
        case regtool::RegChange::kSetValue:
            return setValue(change.key, change.name, change.type, change.data);
        case regtool::RegChange::kDeleteValue: {
            KeyHandle key;
            // Opened and not created: deleting a value must not bring a missing key into being.
            LONG rc =
                RegOpenKeyExA(HKEY_LOCAL_MACHINE, change.key.c_str(), 0, KEY_WRITE, key.out());
            if (rc == ERROR_SUCCESS) {
                rc = RegDeleteValueA(key.get(), change.name.c_str());
            }
            return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
        }
    }
    // Each enumerator returns above, so this is reached only by a kind outside the enumeration.
    return ERROR_INVALID_PARAMETER;
}

// Reads and checks the whole file before the store is touched, then makes the changes inside one
// transaction. Keep that order, because the messages promise that nothing was changed.
int import(const std::string& file) {
    std::ifstream opened;
    if (file != "-") {
        // Binary, since the file may be UTF-16LE and the parser needs its bytes as they are.
        opened.open(file, std::ios::binary);
        if (!opened) {
            return fail(kBadInput, "cannot read " + file);
        }
    }
    std::istream& in = file == "-" ? std::cin : opened;
    std::vector<regtool::RegChange> changes;
    std::string error;
    std::vector<int> replacedLines;
    if (!regtool::parseRegText(in, &changes, &error, &replacedLines)) {
        return fail(kBadInput, file + ": " + error + " (nothing was changed)");
    }
    // Names that are too long are found here, where the message can quote the name and its length
    // along with the line; the store's own error could give only the limits.
    for (const regtool::RegChange& change : changes) {
        const bool named = change.kind == regtool::RegChange::kSetValue ||
                           change.kind == regtool::RegChange::kDeleteValue;
        if (const std::string problem = nameProblem(change.key, named ? &change.name : nullptr);
            !problem.empty()) {
            return fail(kBadInput, file + ": line " + std::to_string(change.line) + ": " + problem +
                                       " (nothing was changed)");
        }
    }
    // apply does not receive this object, so it must stay alive around the loop and the commit.
    // Each return before commit relies on its destructor to drop the changes made so far.
    RegistryTransaction transaction;
    if (transaction.status() != ERROR_SUCCESS) {
        return fail(kBadInput,
                    describe(transaction.status(), Access::kWrite) + " (nothing was changed)");
    }
    // The file's order matters: "[-key]" followed by "[key]" empties a key and fills it anew,
    // while the reverse would delete it.
    for (const regtool::RegChange& change : changes) {
        if (const LONG rc = apply(change); rc != ERROR_SUCCESS) {
            const bool deletes = change.kind == regtool::RegChange::kDeleteKey ||
                                 change.kind == regtool::RegChange::kDeleteValue;
            return fail(kBadInput, file + ": line " + std::to_string(change.line) + ": " +
                                       describe(rc, deletes ? Access::kDelete : Access::kWrite) +
                                       " (nothing was changed)");
        }
    }
    if (const LONG rc = transaction.commit(); rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc, Access::kWrite) + " (nothing was changed)");
    }
    // Reported after the commit, when the texts really are stored. It is a warning and leaves the
    // status at 0.
    if (!replacedLines.empty()) {
        std::string lines;
        for (const int line : replacedLines) {
            lines += (lines.empty() ? "" : ", ") + std::to_string(line);
        }
        std::cerr << "fenwix-reg: " << file << ": line" << (replacedLines.size() > 1 ? "s " : " ")
                  << lines << ": characters that Windows-1252 has no byte for were stored as '?'\n";
    }
    return 0;
}

// args is a copy, because the --version option is removed from it below.
int run(std::vector<std::string> args) {
    if (args.empty()) {
        return fail(kBadInput, std::string("no command\n") + kUsage);
    }
    const std::string command = args[0];
    int version = regtool::kRegVersion4;
    if (command == "export" && args.size() >= 2 && args[1] == "--version") {
        if (args.size() < 3 || (args[2] != "4" && args[2] != "5")) {
            return fail(kBadInput, std::string("--version takes 4 or 5\n") + kUsage);
        }
        version = std::stoi(args[2]);
        // Takes out the option and its number, so that "export --version 5 KEY" is handled as
        // "export KEY" from here on. count must be taken after this.
        args.erase(args.begin() + 1, args.begin() + 3);
    }
    const std::size_t count = args.size();
    std::string path;
    // The argument of import is a file name and must not be parsed as a key.
    const bool keyGiven = count >= 2 && command != "import";
    if (keyGiven && !keyArgument(args[1], &path)) {
        return fail(kBadInput, "not a key of HKEY_LOCAL_MACHINE: " + args[1]);
    }
    const bool valueGiven = count >= 3 && command != "import" && command != "export";
    // Without a key, path is empty and the result is not used. Checking here, before any command
    // runs, lets the message quote the name that is too long.
    if (const std::string problem = nameProblem(path, valueGiven ? &args[2] : nullptr);
        keyGiven && !problem.empty()) {
        return fail(kBadInput, problem);
    }
    if (command == "list" && count == 2) {
        return list(path);
    }
    if (command == "get" && count == 3) {
        return get(path, args[2]);
    }
    if (command == "set" && count == 5) {
        return set(path, args[2], args[3], args[4]);
    }
    if (command == "delete" && (count == 2 || count == 3)) {
        return remove(path, count == 3 ? &args[2] : nullptr);
    }
    // With no key the path is still empty, which exports everything below HKEY_LOCAL_MACHINE.
    if (command == "export" && count <= 2) {
        return exportKey(path, version);
    }
    if (command == "import" && count == 2) {
        return import(args[1]);
    }
    return fail(kBadInput, "unknown command or wrong arguments: " + command + "\n" + kUsage);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    // Output may still be buffered, and a full disk or a closed pipe shows only when it is
    // written. Flushing before the test turns such a loss into status 2, even when the command
    // itself succeeded.
    std::cout.flush();
    return std::cout ? status : kBadInput;
}
