// What the registry tests share: a folder of their own for each test's store, handles that close
// themselves, and short ways to write and read back values.
#ifndef FENWIX_TESTS_PLATFORM_REGISTRY_POSIX_FIXTURE_H
#define FENWIX_TESTS_PLATFORM_REGISTRY_POSIX_FIXTURE_H

#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace registry_test {

using namespace platform;

// An open key, closed when it goes out of scope. out() hands the slot to the call that opens it.
class Key {
public:
    Key() = default;
    ~Key() { reset(); }
    Key(Key&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Key& operator=(Key&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    HKEY get() const { return handle_; }
    operator HKEY() const { return handle_; }
    HKEY* out() {
        reset();
        return &handle_;
    }
    // For the tests that close by hand: the handle is no longer this object's.
    HKEY release() { return std::exchange(handle_, nullptr); }

private:
    void reset() {
        if (handle_ != nullptr) {
            RegCloseKey(handle_);
            handle_ = nullptr;
        }
    }

    HKEY handle_ = nullptr;
};

inline const BYTE* bytesOf(const std::string& data) {
    return reinterpret_cast<const BYTE*>(data.data());
}

inline LONG setValue(HKEY key, const char* name, DWORD type, const std::string& data) {
    return RegSetValueExA(key, name, 0, type, bytesOf(data), static_cast<DWORD>(data.size()));
}

inline LONG setDword(HKEY key, const char* name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof value);
}

// The value's bytes as stored (asked for its size first, then read whole).
inline LONG readValue(HKEY key, const char* name, std::string* data, DWORD* type = nullptr) {
    DWORD size = 0;
    if (const LONG error = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
        error != ERROR_SUCCESS) {
        return error;
    }
    std::vector<BYTE> buffer(size + 1);
    DWORD length = size;
    const LONG error = RegQueryValueExA(key, name, nullptr, type, buffer.data(), &length);
    if (error == ERROR_SUCCESS) {
        data->assign(reinterpret_cast<const char*>(buffer.data()), length);
    }
    return error;
}

// The value's bytes, or "<error N>" when it cannot be read.
inline std::string valueOf(HKEY key, const char* name) {
    std::string data;
    const LONG error = readValue(key, name, &data);
    return error == ERROR_SUCCESS ? data : "<error " + std::to_string(error) + ">";
}

// Every subkey name in enumeration order.
inline std::vector<std::string> subKeyNames(HKEY key) {
    std::vector<std::string> names;
    char name[256];
    for (DWORD index = 0;; ++index) {
        const LONG error = RegEnumKeyA(key, index, name, sizeof name);
        if (error != ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_NO_MORE_ITEMS, error) << "subkey " << index;
            return names;
        }
        names.emplace_back(name);
    }
}

// Every value in enumeration order, as name and bytes.
inline std::vector<std::pair<std::string, std::string>> valuesOf(HKEY key) {
    std::vector<std::pair<std::string, std::string>> values;
    for (DWORD index = 0;; ++index) {
        char name[16384];
        DWORD nameLength = sizeof name;
        std::vector<BYTE> data(1 << 16);
        DWORD dataLength = static_cast<DWORD>(data.size());
        const LONG error = RegEnumValueA(key, index, name, &nameLength, nullptr, nullptr,
                                         data.data(), &dataLength);
        if (error != ERROR_SUCCESS) {
            EXPECT_EQ(ERROR_NO_MORE_ITEMS, error) << "value " << index;
            return values;
        }
        values.emplace_back(std::string(name, nameLength),
                            std::string(reinterpret_cast<const char*>(data.data()), dataLength));
    }
}

inline std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A connection of its own to a store's file, as another program would have.
class Sqlite {
public:
    explicit Sqlite(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
        }
    }
    ~Sqlite() { sqlite3_close(db_); }
    Sqlite(const Sqlite&) = delete;
    Sqlite& operator=(const Sqlite&) = delete;

    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    // The first column of the first row, or the error message.
    std::string text(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        std::string result;
        if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* column = sqlite3_column_text(stmt, 0);
            result = column != nullptr ? reinterpret_cast<const char*>(column) : "";
        } else {
            result = sqlite3_errmsg(db_);
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

// Each test gets a fresh folder and a fresh writable store in it. Handles must be closed before
// the test ends (Key does that), so that the store's connection goes with the selection.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = baseFolder() + "fenwix-registry-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        store_ = path("registry.db");
        selectRegistry({store_, true, ""});
    }

    void TearDown() override {
        dropConnections();
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // The store waits for the disk at every change; a folder in memory keeps the many changes
    // of these tests cheap. A folder named by TEST_TMPDIR is used as given.
    static std::string baseFolder() {
        if (std::getenv("TEST_TMPDIR") == nullptr && ::access("/dev/shm", W_OK | X_OK) == 0) {
            return "/dev/shm/";
        }
        return ::testing::TempDir();
    }

    // Selects an empty read-only store that has no file, so that this process keeps no
    // connection to any store of the test (before fork(), and before the folder goes).
    void dropConnections() { selectRegistry({path("none.db"), false, ""}); }

    std::string dir_;
    // The store SetUp selected.
    std::string store_;
};

}  // namespace registry_test

#endif
