// A machine store of the test's own: each test gets a fresh folder with an empty writable store
// selected in it, and the folder is removed afterwards. On Windows the store is the registry of
// the test run's own Wine prefix: each test starts and ends with no SOFTWARE\Orvak there, and
// gets a fresh folder all the same. Helpers set up and inspect the store
// through the platform calls only, by path below HKEY_LOCAL_MACHINE, so that a test can put in
// exactly the bytes it wants (a text without its NUL, a number of two bytes) and see exactly the
// bytes the library stored.
#ifndef FENWIX_TESTS_SUPPORT_TEMP_REGISTRY_H
#define FENWIX_TESTS_SUPPORT_TEMP_REGISTRY_H

#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace fenwix_test {

// An open key, closed when it goes out of scope.
class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_ != nullptr) {
            platform::RegCloseKey(handle_);
        }
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    HKEY* out() { return &handle_; }
    HKEY get() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

// One stored value as the store holds it.
struct RawValue {
    platform::DWORD type = REG_NONE;
    std::string bytes;

    bool operator==(const RawValue& other) const {
        return type == other.type && bytes == other.bytes;
    }
};

inline std::ostream& operator<<(std::ostream& out, const RawValue& value) {
    out << "type " << value.type << ", " << value.bytes.size() << " bytes:";
    for (const unsigned char c : value.bytes) {
        out << ' ' << static_cast<int>(c);
    }
    return out;
}

// The four bytes a REG_DWORD holds, least significant first.
inline std::string dwordBytes(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    return {static_cast<char>(bits & 0xFF), static_cast<char>(bits >> 8 & 0xFF),
            static_cast<char>(bits >> 16 & 0xFF), static_cast<char>(bits >> 24 & 0xFF)};
}

inline RawValue dwordValue(std::int32_t value) {
    return {REG_DWORD, dwordBytes(value)};
}

// A REG_SZ as the library stores it: the text and its NUL.
inline RawValue textValue(const std::string& text) {
    return {REG_SZ, text + std::string(1, '\0')};
}

class TempRegistry : public ::testing::Test {
protected:
#ifdef _WIN32
    void SetUp() override {
        removeOrvak();
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
            const std::filesystem::path dir = base / ("fenwix-store-" + std::to_string(random()));
            if (std::filesystem::create_directory(dir)) {
                dir_ = dir.generic_string();
            }
        }
        ASSERT_FALSE(dir_.empty());
    }

    void TearDown() override {
        removeOrvak();
        if (!dir_.empty()) {
            removeTree(std::filesystem::path("\\\\?\\" + dir_).make_preferred().wstring());
        }
    }

    // Removes the tree at path, given in the long form, where the system's 260-character limit
    // on paths does not apply: the library makes trees as deep as an ad's archive names them,
    // which the C runtime's calls behind std::filesystem cannot reach. A link is removed, never
    // followed.
    static void removeTree(const std::wstring& path) {
        WIN32_FIND_DATAW entry;
        const HANDLE find = FindFirstFileW((path + L"\\*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                const std::wstring child = path + L"\\" + name;
                const DWORD attributes = entry.dwFileAttributes;
                if (name == L"." || name == L"..") {
                    continue;
                }
                if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
                    SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(child.c_str());
                } else if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
                    RemoveDirectoryW(child.c_str());
                } else {
                    removeTree(child);
                }
            } while (FindNextFileW(find, &entry));
            FindClose(find);
        }
        RemoveDirectoryW(path.c_str());
    }

    static void removeOrvak() {
        const platform::LONG removed =
            platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak");
        ASSERT_TRUE(removed == ERROR_SUCCESS || removed == ERROR_FILE_NOT_FOUND) << removed;
    }
#else
    void SetUp() override {
        std::string pattern = baseFolder() + "fenwix-store-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        platform::selectRegistry({dir_ + "/registry.db", true, ""});
    }

    void TearDown() override {
        if (dir_.empty()) {
            return;
        }
        // A read-only store without a file: this process keeps no connection into the folder.
        platform::selectRegistry({dir_ + "/none.db", false, ""});
        std::filesystem::remove_all(dir_);
    }

    // The store syncs every change to disk; a folder in memory keeps a fresh store per test
    // cheap. A folder named by TEST_TMPDIR is used as given.
    static std::string baseFolder() {
        if (std::getenv("TEST_TMPDIR") == nullptr && ::access("/dev/shm", W_OK | X_OK) == 0) {
            return "/dev/shm/";
        }
        return ::testing::TempDir();
    }
#endif

public:
    // Creates path (and every key above it).
    static void createKey(const std::string& path) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS,
                  platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()))
            << path;
    }

    // Sets name in path (created as needed) to exactly these bytes.
    static void setRaw(const std::string& path, const char* name, platform::DWORD type,
                       const std::string& bytes) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS,
                  platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, path.c_str(), key.out()))
            << path;
        ASSERT_EQ(ERROR_SUCCESS,
                  platform::RegSetValueExA(key.get(), name, 0, type,
                                           reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                           static_cast<platform::DWORD>(bytes.size())))
            << path << " " << name;
    }

    static void setRaw(const std::string& path, const char* name, const RawValue& value) {
        setRaw(path, name, value.type, value.bytes);
    }

    static void setDword(const std::string& path, const char* name, std::int32_t value) {
        setRaw(path, name, dwordValue(value));
    }

    // A REG_SZ with its NUL, or without it when withNul is false.
    static void setText(const std::string& path, const char* name, const std::string& text,
                        bool withNul = true) {
        setRaw(path, name, withNul ? textValue(text) : RawValue{REG_SZ, text});
    }

    static void deleteValue(const std::string& path, const char* name) {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0,
                                                         KEY_ALL_ACCESS, key.out()))
            << path;
        ASSERT_EQ(ERROR_SUCCESS, platform::RegDeleteValueA(key.get(), name)) << path << " " << name;
    }

    static void deleteTree(const std::string& path) {
        ASSERT_EQ(ERROR_SUCCESS, platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, path.c_str()))
            << path;
    }

    static bool keyExists(const std::string& path) {
        Key key;
        return platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) ==
               ERROR_SUCCESS;
    }

    // Every value of path in enumeration (name) order, with its type and bytes; empty when the
    // key is missing.
    static std::vector<std::pair<std::string, RawValue>> values(const std::string& path) {
        std::vector<std::pair<std::string, RawValue>> found;
        Key key;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) !=
            ERROR_SUCCESS) {
            return found;
        }
        for (platform::DWORD index = 0;; ++index) {
            char name[256];
            platform::DWORD nameLength = sizeof name;
            std::vector<platform::BYTE> data(4096);
            platform::DWORD dataLength = static_cast<platform::DWORD>(data.size());
            RawValue value;
            if (platform::RegEnumValueA(key.get(), index, name, &nameLength, nullptr, &value.type,
                                        data.data(), &dataLength) != ERROR_SUCCESS) {
                return found;
            }
            value.bytes.assign(reinterpret_cast<const char*>(data.data()), dataLength);
            found.emplace_back(std::string(name, nameLength), value);
        }
    }

    // The value name of path; type REG_NONE and no bytes when it cannot be read.
    static RawValue value(const std::string& path, const char* name) {
        for (const auto& [found, raw] : values(path)) {
            if (found == name) {
                return raw;
            }
        }
        return {};
    }

    // The subkey names of path in enumeration order; empty when the key is missing.
    static std::vector<std::string> subkeys(const std::string& path) {
        std::vector<std::string> names;
        Key key;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, key.out()) !=
            ERROR_SUCCESS) {
            return names;
        }
        char name[256];
        for (platform::DWORD index = 0;
             platform::RegEnumKeyA(key.get(), index, name, sizeof name) == ERROR_SUCCESS; ++index) {
            names.emplace_back(name);
        }
        return names;
    }

protected:
    std::string dir_;
};

}  // namespace fenwix_test

#endif
