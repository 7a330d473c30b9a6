// What a loader of the library reads of one key, as text: the key opened from the root, every
// subkey found by a walk and opened through it, each one's value figures, and values asked by
// name in the loaders' way (asked holds names in other letters, missing ones, the unnamed one;
// each is read into a short buffer), then the subkeys opened names (some missing, some in other
// letters, some two deep). Two equal texts mean the loader saw the same store; tests
// compare the text read inside a read batch with the text read outside one.
#ifndef FENWIX_TESTS_SUPPORT_LOADER_VIEW_H
#define FENWIX_TESTS_SUPPORT_LOADER_VIEW_H

#include "platform/Registry.h"

#include <initializer_list>
#include <sstream>
#include <string>

namespace fenwix_test {

inline std::string loaderView(const char* path, std::initializer_list<const char*> asked,
                              std::initializer_list<const char*> opened) {
    using platform::DWORD;
    std::ostringstream out;
    HKEY parent = nullptr;
    out << path << ' ' << platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &parent)
        << '\n';
    char name[256];
    for (DWORD index = 0; platform::RegEnumKeyA(parent, index, name, sizeof name) == ERROR_SUCCESS;
         ++index) {
        HKEY key = nullptr;
        out << name << ' ' << platform::RegOpenKeyExA(parent, name, 0, KEY_READ, &key);
        DWORD values = 0;
        DWORD longestName = 0;
        DWORD longest = 0;
        out << " info "
            << platform::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          &values, &longestName, &longest, nullptr, nullptr)
            << ' ' << values << ' ' << longestName << ' ' << longest;
        for (const char* value : asked) {
            char data[16] = {};
            DWORD type = REG_NONE;
            DWORD length = sizeof data;
            const platform::LONG rc = platform::RegQueryValueExA(
                key, value, nullptr, &type, reinterpret_cast<platform::BYTE*>(data), &length);
            out << " [" << value << ' ' << rc;
            if (rc == ERROR_SUCCESS) {
                out << ' ' << type << ' ' << std::string(data, length);
            } else if (rc == ERROR_MORE_DATA) {
                out << ' ' << type << ' ' << length;
            }
            out << ']';
        }
        out << '\n';
        platform::RegCloseKey(key);
    }
    for (const char* subKey : opened) {
        HKEY key = nullptr;
        const platform::LONG rc = platform::RegOpenKeyExA(parent, subKey, 0, KEY_READ, &key);
        out << subKey << ' ' << rc << '\n';
        if (rc == ERROR_SUCCESS) {
            platform::RegCloseKey(key);
        }
    }
    platform::RegCloseKey(parent);
    return out.str();
}

}  // namespace fenwix_test

#endif
