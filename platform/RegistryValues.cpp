#include "platform/RegistryValues.h"

#include <algorithm>
#include <cstring>

namespace platform {

RegistryValues::RegistryValues(HKEY key) : key_(key) {
    DWORD longest = 0;
    ok_ = platform::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &longest, nullptr, nullptr) == ERROR_SUCCESS;
    buffer_.resize(std::max<DWORD>(longest, 4));
}

RegistryValues::Result RegistryValues::query(const char* name, DWORD type) {
    DWORD found = REG_NONE;
    DWORD length = static_cast<DWORD>(buffer_.size());
    if (platform::RegQueryValueExA(key_, name, nullptr, &found, buffer_.data(), &length) !=
        ERROR_SUCCESS) {
        return kMissing;
    }
    if (found != type) {
        return kWrongType;
    }
    length_ = length;
    return kFound;
}

std::string RegistryValues::text() const {
    const auto* begin = reinterpret_cast<const char*>(buffer_.data());
    return std::string(begin, std::find(begin, begin + length_, '\0'));
}

std::int32_t RegistryValues::number() const {
    std::uint32_t value = 0;
    for (DWORD i = std::min<DWORD>(length_, 4); i > 0; --i) {
        value = value << 8 | buffer_[i - 1];
    }
    return static_cast<std::int32_t>(value);
}

bool RegistryValues::readNumber(const char* name, const std::function<void(std::int32_t)>& assign) {
    if (query(name, REG_DWORD) != kFound) {
        return false;
    }
    assign(number());
    return true;
}

bool RegistryValues::readText(const char* name, const std::function<void(std::string)>& assign) {
    if (query(name, REG_SZ) != kFound) {
        return false;
    }
    assign(text());
    return true;
}

LONG setNumber(HKEY key, const char* name, std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    const BYTE data[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                          static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    return platform::RegSetValueExA(key, name, 0, REG_DWORD, data, sizeof data);
}

LONG setText(HKEY key, const char* name, const std::string& text) {
    return platform::RegSetValueExA(key, name, 0, REG_SZ,
                                    reinterpret_cast<const BYTE*>(text.c_str()),
                                    static_cast<DWORD>(text.size() + 1));
}

}  // namespace platform
