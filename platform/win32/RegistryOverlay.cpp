#include "platform/win32/RegistryOverlay.h"

#include "platform/RegistryCopy.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// What the user's side of a key is opened with: the user owns HKEY_CURRENT_USER, so a key
// that is to take writes can always be opened for them.
REGSAM userAccess(bool writable) {
    return writable ? KEY_READ | KEY_WRITE : KEY_READ;
}

// base joined with subKey ("" or null: base itself); a trailing backslash is dropped, anything
// else the system checks when the path is opened.
std::string joined(const std::string& base, const char* subKey) {
    std::string sub = subKey != nullptr ? subKey : "";
    if (!sub.empty() && sub.back() == '\\') {
        sub.pop_back();
    }
    if (sub.empty()) {
        return base;
    }
    return base.empty() ? sub : base + "\\" + sub;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The registry's names compare without regard to ASCII case.
bool lessNoCase(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return lowerAscii(x) < lowerAscii(y);
    });
}

bool sameNoCase(const std::string& a, const std::string& b) {
    return !lessNoCase(a, b) && !lessNoCase(b, a);
}

// over's items, then under's whose names over does not have, in case-insensitive name order.
template <typename Item, typename Name>
std::vector<Item> merged(std::vector<Item> over, const std::vector<Item>& under, Name name) {
    const std::size_t own = over.size();
    for (const Item& item : under) {
        const auto shadowed = std::any_of(over.begin(), over.begin() + own, [&](const Item& o) {
            return sameNoCase(name(o), name(item));
        });
        if (!shadowed) {
            over.push_back(item);
        }
    }
    std::stable_sort(over.begin(), over.end(),
                     [&](const Item& a, const Item& b) { return lessNoCase(name(a), name(b)); });
    return over;
}

LONG subKeyNames(HKEY key, std::vector<std::string>* names) {
    names->clear();
    if (key == nullptr) {
        return ERROR_SUCCESS;
    }
    char name[256];
    for (DWORD index = 0;; ++index) {
        const LONG error = ::RegEnumKeyA(key, index, name, sizeof name);
        if (error == ERROR_NO_MORE_ITEMS) {
            return ERROR_SUCCESS;
        }
        if (error != ERROR_SUCCESS) {
            return error;
        }
        names->emplace_back(name);
    }
}

// Every value of key. A value that grows while it is read makes the walk start again with
// larger buffers; a key that keeps changing that fast gives ERROR_MORE_DATA.
LONG valuesOf(HKEY key, std::vector<OverlayKey::Value>* values) {
    values->clear();
    if (key == nullptr) {
        return ERROR_SUCCESS;
    }
    constexpr int kAttempts = 3;
    LONG error = ERROR_MORE_DATA;
    for (int attempt = 0; attempt < kAttempts && error == ERROR_MORE_DATA; ++attempt) {
        values->clear();
        DWORD maxName = 0;
        DWORD maxData = 0;
        error = ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, &maxName, &maxData, nullptr, nullptr);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        std::vector<char> name(maxName + 1);
        std::vector<BYTE> data(std::max<DWORD>(maxData, 1));
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            DWORD dataLength = static_cast<DWORD>(data.size());
            OverlayKey::Value value;
            error = ::RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &value.type,
                                    data.data(), &dataLength);
            if (error == ERROR_NO_MORE_ITEMS) {
                return ERROR_SUCCESS;
            }
            if (error != ERROR_SUCCESS) {
                break;
            }
            value.name.assign(name.data(), nameLength);
            value.bytes.assign(reinterpret_cast<const char*>(data.data()), dataLength);
            values->push_back(std::move(value));
        }
    }
    return error;
}

// The longest value name and data of key, as the system counts them; nothing for no key.
LONG longestOf(HKEY key, DWORD* maxName, DWORD* maxData) {
    *maxName = 0;
    *maxData = 0;
    if (key == nullptr) {
        return ERROR_SUCCESS;
    }
    return ::RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              maxName, maxData, nullptr, nullptr);
}

bool machineHas(const std::string& path) {
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kMachineView, &key) !=
        ERROR_SUCCESS) {
        return false;
    }
    ::RegCloseKey(key);
    return true;
}

}  // namespace

OverlayKey::OverlayKey(std::string path, HKEY machine, HKEY user, bool writable, bool owned)
    : path_(std::move(path)), machine_(machine), writable_(writable), owned_(owned), user_(user) {}

OverlayKey::~OverlayKey() {
    if (owned_) {
        for (HKEY key : {machine_, user_}) {
            if (key != nullptr) {
                ::RegCloseKey(key);
            }
        }
    }
}

std::shared_ptr<OverlayKey> OverlayKey::root() {
    static const std::shared_ptr<OverlayKey> key(
        new OverlayKey(std::string(), HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER, true, false));
    return key;
}

LONG OverlayKey::open(const OverlayKey& parent, const char* subKey, bool writable,
                      std::shared_ptr<OverlayKey>* result) {
    const std::string path = joined(parent.path_, subKey);
    HKEY machine = nullptr;
    HKEY user = nullptr;
    const LONG machineFound =
        ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kMachineView, &machine);
    const LONG userFound =
        ::RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, userAccess(writable), &user);
    if (machineFound != ERROR_SUCCESS && userFound != ERROR_SUCCESS) {
        return machineFound != ERROR_FILE_NOT_FOUND ? machineFound : userFound;
    }
    result->reset(new OverlayKey(path, machineFound == ERROR_SUCCESS ? machine : nullptr,
                                 userFound == ERROR_SUCCESS ? user : nullptr, writable, true));
    return ERROR_SUCCESS;
}

LONG OverlayKey::create(const OverlayKey& parent, const char* subKey,
                        std::shared_ptr<OverlayKey>* result) {
    const std::string path = joined(parent.path_, subKey);
    HKEY user = nullptr;
    if (const LONG made =
            ::RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              userAccess(true), nullptr, &user, nullptr);
        made != ERROR_SUCCESS) {
        return made;
    }
    HKEY machine = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | kMachineView, &machine) !=
        ERROR_SUCCESS) {
        machine = nullptr;
    }
    result->reset(new OverlayKey(path, machine, user, true, true));
    return ERROR_SUCCESS;
}

HKEY OverlayKey::userSide() {
    std::lock_guard<std::mutex> lock(userMutex_);
    return user_;
}

LONG OverlayKey::writableUserSide(HKEY* key) {
    // The root holds no values of the library's, and a handle opened to be read takes no write.
    if (!writable_ || path_.empty()) {
        return ERROR_ACCESS_DENIED;
    }
    std::lock_guard<std::mutex> lock(userMutex_);
    if (user_ == nullptr) {
        HKEY made = nullptr;
        if (const LONG error = ::RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr,
                                                 REG_OPTION_NON_VOLATILE, userAccess(true), nullptr,
                                                 &made, nullptr);
            error != ERROR_SUCCESS) {
            return error;
        }
        user_ = made;
    }
    *key = user_;
    return ERROR_SUCCESS;
}

LONG OverlayKey::readSubKeys(std::vector<std::string>* names) {
    std::vector<std::string> user;
    std::vector<std::string> machine;
    if (const LONG error = subKeyNames(userSide(), &user); error != ERROR_SUCCESS) {
        return error;
    }
    if (const LONG error = subKeyNames(machine_, &machine); error != ERROR_SUCCESS) {
        return error;
    }
    *names = merged(std::move(user), machine, [](const std::string& name) { return name; });
    return ERROR_SUCCESS;
}

LONG OverlayKey::readValues(std::vector<Value>* values) {
    std::vector<Value> user;
    std::vector<Value> machine;
    if (const LONG error = valuesOf(userSide(), &user); error != ERROR_SUCCESS) {
        return error;
    }
    if (const LONG error = valuesOf(machine_, &machine); error != ERROR_SUCCESS) {
        return error;
    }
    *values = merged(std::move(user), machine, [](const Value& value) { return value.name; });
    return ERROR_SUCCESS;
}

LONG OverlayKey::queryInfo(DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values,
                           DWORD* maxValueNameLength, DWORD* maxValueLength) {
    if (subKeys != nullptr || maxSubKeyLength != nullptr) {
        std::vector<std::string> names;
        if (const LONG error = readSubKeys(&names); error != ERROR_SUCCESS) {
            return error;
        }
        std::size_t longest = 0;
        for (const std::string& name : names) {
            longest = std::max(longest, name.size());
        }
        if (subKeys != nullptr) {
            *subKeys = static_cast<DWORD>(names.size());
        }
        if (maxSubKeyLength != nullptr) {
            *maxSubKeyLength = static_cast<DWORD>(longest);
        }
    }
    if (values != nullptr) {
        std::vector<Value> all;
        if (const LONG error = readValues(&all); error != ERROR_SUCCESS) {
            return error;
        }
        *values = static_cast<DWORD>(all.size());
    }
    if (maxValueNameLength != nullptr || maxValueLength != nullptr) {
        // The longest of either side: a buffer this long holds any value a read can give.
        DWORD names[2] = {};
        DWORD data[2] = {};
        if (const LONG error = longestOf(userSide(), &names[0], &data[0]); error != ERROR_SUCCESS) {
            return error;
        }
        if (const LONG error = longestOf(machine_, &names[1], &data[1]); error != ERROR_SUCCESS) {
            return error;
        }
        if (maxValueNameLength != nullptr) {
            *maxValueNameLength = std::max(names[0], names[1]);
        }
        if (maxValueLength != nullptr) {
            *maxValueLength = std::max(data[0], data[1]);
        }
    }
    return ERROR_SUCCESS;
}

LONG OverlayKey::queryValue(const char* name, DWORD* type, BYTE* data, DWORD* dataLength) {
    if (HKEY user = userSide(); user != nullptr) {
        const DWORD offered = dataLength != nullptr ? *dataLength : 0;
        const LONG error = ::RegQueryValueExA(user, name, nullptr, type, data, dataLength);
        if (error != ERROR_FILE_NOT_FOUND) {
            return error;
        }
        if (dataLength != nullptr) {
            *dataLength = offered;
        }
    }
    if (machine_ == nullptr) {
        return ERROR_FILE_NOT_FOUND;
    }
    return ::RegQueryValueExA(machine_, name, nullptr, type, data, dataLength);
}

template <typename Item>
LONG OverlayKey::walkTo(std::vector<Item>* walked, LONG (OverlayKey::*read)(std::vector<Item>*),
                        DWORD index, const Item** found) {
    if (index == 0) {
        if (const LONG error = (this->*read)(walked); error != ERROR_SUCCESS) {
            walked->clear();
            return error;
        }
    }
    if (index >= walked->size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    *found = &(*walked)[index];
    return ERROR_SUCCESS;
}

LONG OverlayKey::enumKey(DWORD index, char* name, DWORD nameLength) {
    if (name == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> lock(walkMutex_);
    const std::string* found = nullptr;
    if (const LONG error = walkTo(&walkedKeys_, &OverlayKey::readSubKeys, index, &found);
        error != ERROR_SUCCESS) {
        return error;
    }
    if (nameLength < found->size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found->c_str(), found->size() + 1);
    return ERROR_SUCCESS;
}

LONG OverlayKey::enumValue(DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data,
                           DWORD* dataLength) {
    if (name == nullptr || nameLength == nullptr || (data != nullptr && dataLength == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    std::lock_guard<std::mutex> lock(walkMutex_);
    const Value* found = nullptr;
    if (const LONG error = walkTo(&walkedValues_, &OverlayKey::readValues, index, &found);
        error != ERROR_SUCCESS) {
        return error;
    }
    if (*nameLength < found->name.size() + 1) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(name, found->name.c_str(), found->name.size() + 1);
    *nameLength = static_cast<DWORD>(found->name.size());
    if (type != nullptr) {
        *type = found->type;
    }
    return copyRegistryData(found->bytes, data, dataLength);
}

LONG OverlayKey::setValue(const char* name, DWORD type, const BYTE* data, DWORD dataLength) {
    HKEY user = nullptr;
    if (const LONG error = writableUserSide(&user); error != ERROR_SUCCESS) {
        return error;
    }
    if (machineHolds(name, type, data, dataLength)) {
        const LONG dropped = ::RegDeleteValueA(user, name);
        return dropped == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : dropped;
    }
    return ::RegSetValueExA(user, name, 0, type, data, dataLength);
}

bool OverlayKey::machineHolds(const char* name, DWORD type, const BYTE* data, DWORD dataLength) {
    if (machine_ == nullptr) {
        return false;
    }
    DWORD storedType = REG_NONE;
    DWORD storedLength = 0;
    if (::RegQueryValueExA(machine_, name, nullptr, &storedType, nullptr, &storedLength) !=
            ERROR_SUCCESS ||
        storedType != type || storedLength != dataLength) {
        return false;
    }
    std::vector<BYTE> stored(std::max<DWORD>(storedLength, 1));
    return ::RegQueryValueExA(machine_, name, nullptr, nullptr, stored.data(), &storedLength) ==
               ERROR_SUCCESS &&
           storedLength == dataLength &&
           (dataLength == 0 || std::memcmp(stored.data(), data, dataLength) == 0);
}

LONG OverlayKey::deleteValue(const char* name) {
    if (!writable_ || path_.empty()) {
        return ERROR_ACCESS_DENIED;
    }
    if (machine_ != nullptr &&
        ::RegQueryValueExA(machine_, name, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
        return ERROR_ACCESS_DENIED;
    }
    HKEY user = userSide();
    return user != nullptr ? ::RegDeleteValueA(user, name) : ERROR_FILE_NOT_FOUND;
}

LONG OverlayKey::deletable(const char* subKey, std::string* path) const {
    if (subKey == nullptr || subKey[0] == '\0') {
        return ERROR_INVALID_PARAMETER;
    }
    *path = joined(path_, subKey);
    return machineHas(*path) ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

LONG OverlayKey::deleteKey(const char* subKey) {
    std::string path;
    if (const LONG error = deletable(subKey, &path); error != ERROR_SUCCESS) {
        return error;
    }
    return ::RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
}

LONG OverlayKey::deleteTree(const char* subKey) {
    std::string path;
    if (const LONG error = deletable(subKey, &path); error != ERROR_SUCCESS) {
        return error;
    }
    return ::RegDeleteTreeA(HKEY_CURRENT_USER, path.c_str());
}

}  // namespace platform
