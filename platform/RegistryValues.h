// Reading the values of one open key the way every loader of the library does: one buffer as
// long as the key's longest value, each value queried into it offering the whole buffer, a text
// taken up to its NUL or the end of its data, a number from the first four bytes.
#ifndef FENWIX_PLATFORM_REGISTRY_VALUES_H
#define FENWIX_PLATFORM_REGISTRY_VALUES_H

#include "platform/Registry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// Closes the key it holds when it goes.
class KeyHandle {
public:
    KeyHandle() = default;
    ~KeyHandle() {
        if (key_ != nullptr) {
            platform::RegCloseKey(key_);
        }
    }
    KeyHandle(const KeyHandle&) = delete;
    KeyHandle& operator=(const KeyHandle&) = delete;

    // For the call that opens the key.
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

class RegistryValues {
public:
    enum Result { kFound, kMissing, kWrongType };

    // Asks key for its longest value; ok() is false when it cannot.
    explicit RegistryValues(HKEY key);

    bool ok() const { return ok_; }
    // Queries name. kMissing: the query failed; kWrongType: the value has another type.
    Result query(const char* name, DWORD type);
    // Of the value found last.
    std::string text() const;
    // The value's first four bytes, little endian; a shorter value is read as if zero-filled.
    std::int32_t number() const;

    // Hand the value to assign when name is there as REG_DWORD / REG_SZ; say whether it was.
    bool readNumber(const char* name, const std::function<void(std::int32_t)>& assign);
    bool readText(const char* name, const std::function<void(std::string)>& assign);

private:
    HKEY key_;
    bool ok_;
    // At least four bytes, so a number can always be read whole.
    std::vector<BYTE> buffer_;
    DWORD length_ = 0;
};

// Writes a 32-bit number as REG_DWORD (4 bytes) or a text as REG_SZ with its NUL.
LONG setNumber(HKEY key, const char* name, std::int32_t value);
LONG setText(HKEY key, const char* name, const std::string& text);

}  // namespace platform

#endif
