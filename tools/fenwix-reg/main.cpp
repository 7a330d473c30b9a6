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
    "       fenwix-reg export [KEY]\n"
    "       fenwix-reg import FILE|-\n"
    "KEY is HKEY_LOCAL_MACHINE\\... (or HKLM\\...).\n";

// Says what went wrong on standard error and gives the exit status.
int fail(int status, const std::string& message) {
    std::cerr << "fenwix-reg: " << message << '\n';
    return status;
}

std::string describe(LONG error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
            return "not found";
        case ERROR_ACCESS_DENIED:
            return "access denied (the store cannot be written, or the key has subkeys)";
        case ERROR_BUSY:
            return "the store is locked by another program";
        case ERROR_BADDB:
            return "the store is damaged or not a database";
        case ERROR_DISK_FULL:
            return "the disk is full";
        default:
            return "error " + std::to_string(error);
    }
}

struct Value {
    std::string name;
    DWORD type = REG_NONE;
    std::string data;
};

LONG readValue(HKEY key, DWORD index, Value* value) {
    std::vector<char> name(16384);
    DWORD nameLength = static_cast<DWORD>(name.size());
    DWORD size = 0;
    LONG rc =
        RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &value->type, nullptr, &size);
    if (rc != ERROR_SUCCESS) {
        return rc;
    }
    value->name.assign(name.data(), nameLength);
    value->data.resize(size);
    rc = RegQueryValueExA(key, value->name.c_str(), nullptr, &value->type,
                          reinterpret_cast<BYTE*>(value->data.data()), &size);
    value->data.resize(size);
    return rc;
}

std::string shown(DWORD type, const std::string& data) {
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        return data.substr(0, data.find('\0'));
    }
    if (type == REG_DWORD) {
        std::uint32_t number = 0;
        for (std::size_t i = std::min<std::size_t>(data.size(), 4); i > 0; --i) {
            number = number << 8 | static_cast<unsigned char>(data[i - 1]);
        }
        return std::to_string(number);
    }
    std::string hex;
    for (unsigned char c : data) {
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

bool keyArgument(const std::string& text, std::string* path) {
    const auto parsed = regtool::keyPathOf(text);
    if (parsed) {
        *path = *parsed;
    }
    return parsed.has_value();
}

// Opens path below HKEY_LOCAL_MACHINE, or says why not and gives the exit status.
int openKey(const std::string& path, REGSAM access, KeyHandle* key) {
    const LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, key->out());
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no key HKEY_LOCAL_MACHINE\\" + path);
    }
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc));
}

int list(const std::string& path) {
    KeyHandle key;
    if (const int status = openKey(path, KEY_READ, &key); status != 0) {
        return status;
    }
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

int get(const std::string& path, const std::string& name) {
    KeyHandle key;
    if (const int status = openKey(path, KEY_READ, &key); status != 0) {
        return status;
    }
    DWORD type = REG_NONE;
    DWORD size = 0;
    LONG rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type, nullptr, &size);
    std::string data(size, '\0');
    if (rc == ERROR_SUCCESS) {
        rc = RegQueryValueExA(key.get(), name.c_str(), nullptr, &type,
                              reinterpret_cast<BYTE*>(data.data()), &size);
    }
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no value \"" + name + "\" in HKEY_LOCAL_MACHINE\\" + path);
    }
    if (rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc));
    }
    std::cout << shown(type, data.substr(0, size)) << '\n';
    return 0;
}

bool parseDword(const std::string& text, std::uint32_t* value) {
    if (text.empty()) {
        return false;
    }
    // Decimal, or hexadecimal after 0x; a leading zero does not make it octal.
    const std::size_t digits = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const bool hex = text.compare(digits, 2, "0x") == 0 || text.compare(digits, 2, "0X") == 0;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > UINT32_MAX) {
        return false;
    }
    *value = static_cast<std::uint32_t>(number);
    return true;
}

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
        data = argument + '\0';
    } else if (option == "--dword") {
        std::uint32_t number = 0;
        if (!parseDword(argument, &number)) {
            return fail(kBadInput, "not a 32-bit number: " + argument);
        }
        type = REG_DWORD;
        for (int i = 0; i < 4; ++i) {
            data += static_cast<char>(number >> (8 * i) & 0xff);
        }
    } else {
        return fail(kBadInput, std::string("expected --sz or --dword\n") + kUsage);
    }
    const LONG rc = setValue(path, name, type, data);
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc));
}

int remove(const std::string& path, const std::string* name) {
    if (name == nullptr) {
        if (path.empty()) {
            return fail(kBadInput, "HKEY_LOCAL_MACHINE itself cannot be deleted");
        }
        const LONG rc = RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str());
        if (rc == ERROR_FILE_NOT_FOUND) {
            return fail(kAbsent, "no key HKEY_LOCAL_MACHINE\\" + path);
        }
        return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc));
    }
    KeyHandle key;
    if (const int status = openKey(path, KEY_WRITE, &key); status != 0) {
        return status;
    }
    const LONG rc = RegDeleteValueA(key.get(), name->c_str());
    if (rc == ERROR_FILE_NOT_FOUND) {
        return fail(kAbsent, "no value \"" + *name + "\" in HKEY_LOCAL_MACHINE\\" + path);
    }
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc));
}

LONG exportTree(const std::string& path, HKEY key, std::ostream& out) {
    regtool::writeKey(out, path);
    Value value;
    LONG rc;
    for (DWORD i = 0; (rc = readValue(key, i, &value)) == ERROR_SUCCESS; ++i) {
        regtool::writeValue(out, value.name, value.type, value.data);
    }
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
        const std::string childPath = path.empty() ? name : path + "\\" + name;
        if (const LONG written = exportTree(childPath, child.get(), out);
            written != ERROR_SUCCESS) {
            return written;
        }
    }
    return rc == ERROR_NO_MORE_ITEMS ? ERROR_SUCCESS : rc;
}

// path with every name spelled as stored, whatever case the user typed.
LONG storedSpelling(const std::string& path, std::string* stored) {
    stored->clear();
    std::string parent;
    std::size_t start = 0;
    while (start < path.size()) {
        const std::size_t end = std::min(path.find('\\', start), path.size());
        const std::string wanted = path.substr(start, end - start);
        KeyHandle key;
        LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, parent.c_str(), 0, KEY_READ, key.out());
        char name[256];
        DWORD i = 0;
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

int exportKey(const std::string& typed) {
    KeyHandle key;
    if (const int status = openKey(typed, KEY_READ, &key); status != 0) {
        return status;
    }
    std::string path;
    if (const LONG rc = storedSpelling(typed, &path); rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc));
    }
    // Written whole or not at all: a failure half-way must not leave a truncated export.
    std::ostringstream text;
    text << regtool::kRegHeader << '\n';
    if (const LONG rc = exportTree(path, key.get(), text); rc != ERROR_SUCCESS) {
        return fail(kBadInput, describe(rc));
    }
    std::cout << text.str();
    return 0;
}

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
            LONG rc =
                RegOpenKeyExA(HKEY_LOCAL_MACHINE, change.key.c_str(), 0, KEY_WRITE, key.out());
            if (rc == ERROR_SUCCESS) {
                rc = RegDeleteValueA(key.get(), change.name.c_str());
            }
            return rc == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : rc;
        }
    }
    return ERROR_INVALID_PARAMETER;
}

int import(const std::string& file) {
    std::ifstream opened;
    if (file != "-") {
        opened.open(file, std::ios::binary);
        if (!opened) {
            return fail(kBadInput, "cannot read " + file);
        }
    }
    std::istream& in = file == "-" ? std::cin : opened;
    std::vector<regtool::RegChange> changes;
    std::string error;
    if (!regtool::parseRegText(in, &changes, &error)) {
        return fail(kBadInput, file + ": " + error + " (nothing was changed)");
    }
    RegistryTransaction transaction;
    if (transaction.status() != ERROR_SUCCESS) {
        return fail(kBadInput, describe(transaction.status()));
    }
    for (const regtool::RegChange& change : changes) {
        if (const LONG rc = apply(change); rc != ERROR_SUCCESS) {
            return fail(kBadInput, file + ": line " + std::to_string(change.line) + ": " +
                                       describe(rc) + " (nothing was changed)");
        }
    }
    const LONG rc = transaction.commit();
    return rc == ERROR_SUCCESS ? 0 : fail(kBadInput, describe(rc) + " (nothing was changed)");
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        return fail(kBadInput, std::string("no command\n") + kUsage);
    }
    const std::string& command = args[0];
    const std::size_t count = args.size();
    std::string path;
    const bool keyGiven = count >= 2 && command != "import";
    if (keyGiven && !keyArgument(args[1], &path)) {
        return fail(kBadInput, "not a key of HKEY_LOCAL_MACHINE: " + args[1]);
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
    if (command == "export" && count <= 2) {
        return exportKey(path);
    }
    if (command == "import" && count == 2) {
        return import(args[1]);
    }
    return fail(kBadInput, "unknown command or wrong arguments: " + command + "\n" + kUsage);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = run(std::vector<std::string>(argv + 1, argv + argc));
    std::cout.flush();
    return std::cout ? status : kBadInput;
}
