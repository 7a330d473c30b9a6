// The Win32-shaped calls: argument checks, handles and key paths, then the store.
#include "platform/Registry.h"

#include "platform/EarlyInit.h"
#include "platform/Files.h"
#include "platform/RegistryCopy.h"
#include "platform/posix/RegistryStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform {

// What a walk of a key's subkeys or values read at index 0, and the store's version then; the
// empty version of a failed reading is never current.
template <typename Items>
struct Listing {
    Items items;
    StoreVersion version;
};

}  // namespace platform

struct HKEY__ {
    HKEY__(std::shared_ptr<platform::RegistryStore> store, platform::KeyRef key, bool writeAccess)
        : store(std::move(store)), key(std::move(key)), writeAccess(writeAccess) {}

    const std::shared_ptr<platform::RegistryStore> store;
    // Its ids are read and changed only under the store's lock.
    platform::KeyRef key;
    const bool writeAccess;
    // The later indexes of a walk read these, so that a walk over n subkeys or values costs one
    // query, not n.
    std::mutex enumerationMutex;
    platform::Listing<std::vector<std::string>> subkeys;
    platform::Listing<platform::ValueList> values;
};

namespace platform {
namespace {

// Only the root's address matters: calls on it use the store selected at that moment.
HKEY__ rootSentinel FENWIX_EARLY(nullptr, platform::KeyRef(), true);

constexpr REGSAM kWriteRights = KEY_SET_VALUE | KEY_CREATE_SUB_KEY | 0x0020 | 0x10000 | 0xC0000;

std::mutex selectionMutex;
std::shared_ptr<RegistryStore> selectedStore;

// Open handles. A call works on a shared copy, so a handle closed by another thread meanwhile
// stays valid until that call returns, and a closed or made-up handle is refused.
std::mutex handlesMutex;
std::unordered_map<HKEY, std::shared_ptr<HKEY__>> openHandles FENWIX_EARLY;

struct Target {
    std::shared_ptr<HKEY__> handle;  // null for the root
    // The store selected now, held for a call on the root; a handle holds its own.
    std::shared_ptr<RegistryStore> rootStore;
    RegistryStore* store;
    KeyRef* key;
    bool writeAccess;

    const std::shared_ptr<RegistryStore>& storeHolder() const {
        return handle != nullptr ? handle->store : rootStore;
    }
};

// Never changed: the calls that change a handle's key refuse the root, and a key with the empty
// path needs no new rows when the store connects again.
KeyRef rootKey FENWIX_EARLY;

// Whether the handle's key still exists is asked by the operation itself, in the same query.
LONG resolve(HKEY key, Target* target) {
    if (key == HKEY_LOCAL_MACHINE) {
        target->rootStore = currentRegistryStore();
        target->store = target->rootStore.get();
        target->key = &rootKey;
        target->writeAccess = true;
        return target->store->openError();
    }
    {
        std::lock_guard<std::mutex> lock(handlesMutex);
        const auto it = openHandles.find(key);
        if (it == openHandles.end()) {
            return ERROR_INVALID_HANDLE;
        }
        target->handle = it->second;
    }
    target->store = target->handle->store.get();
    target->key = &target->handle->key;
    target->writeAccess = target->handle->writeAccess;
    return ERROR_SUCCESS;
}

// base joined with the backslash-separated subKey; a single trailing backslash is allowed.
LONG joinPath(const std::string& base, const char* subKey, std::string* path) {
    *path = base;
    if (subKey == nullptr) {
        return ERROR_SUCCESS;
    }
    const char* p = subKey;
    while (*p != '\0') {
        const char* end = std::strchr(p, '\\');
        const std::size_t length =
            end != nullptr ? static_cast<std::size_t>(end - p) : std::strlen(p);
        if (length == 0) {
            return ERROR_BAD_PATHNAME;
        }
        if (length > kMaxKeyNameLength) {
            return ERROR_INVALID_PARAMETER;
        }
        if (!path->empty()) {
            *path += '\\';
        }
        path->append(p, length);
        if (end == nullptr) {
            break;
        }
        p = end + 1;
    }
    return ERROR_SUCCESS;
}

// The store and path of subKey below key.
LONG locate(HKEY key, const char* subKey, Target* target, std::string* path) {
    if (const LONG error = resolve(key, target); error != ERROR_SUCCESS) {
        return error;
    }
    return joinPath(target->key->path, subKey, path);
}

LONG valueName(const char* name, std::string* out) {
    *out = name != nullptr ? name : "";
    return out->size() > kMaxValueNameLength ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS;
}

// The key and value name that a change of a value works on: a handle opened with a right to
// write (the root holds no values of its own).
LONG valueTarget(HKEY key, const char* name, Target* target, std::string* valueKey) {
    if (const LONG error = valueName(name, valueKey); error != ERROR_SUCCESS) {
        return error;
    }
    if (const LONG error = resolve(key, target); error != ERROR_SUCCESS) {
        return error;
    }
    return target->writeAccess && target->handle != nullptr ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

HKEY newHandle(const std::shared_ptr<RegistryStore>& store, std::string path, const KeyIds& ids,
               bool writeAccess) {
    auto handle = std::make_shared<HKEY__>(store, KeyRef{std::move(path), ids}, writeAccess);
    std::lock_guard<std::mutex> lock(handlesMutex);
    openHandles.emplace(handle.get(), handle);
    return handle.get();
}

bool canWrite(const std::string& file) {
    const auto slash = file.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash + 1);
    if (::access(file.c_str(), F_OK) == 0) {
        return ::access(file.c_str(), W_OK) == 0 && ::access(dir.c_str(), W_OK) == 0;
    }
    for (auto next = dir.find('/', 1); next != std::string::npos; next = dir.find('/', next + 1)) {
        ::mkdir(dir.substr(0, next).c_str(), 0775);
    }
    return ::access(dir.c_str(), W_OK) == 0;
}

std::string overlayPath() {
    const char* state = std::getenv("XDG_STATE_HOME");
    const std::string folder =
        state != nullptr && state[0] == '/' ? state : homeFolder() + "/.local/state";
    return folder + "/orvak/registry.db";
}

}  // namespace

RegistryLayout defaultRegistryLayout() {
    const char* named = std::getenv("FENWIX_REGISTRY");
    if (named != nullptr && named[0] != '\0') {
        return {named, canWrite(named), ""};
    }
    const std::string machine = "/var/games/orvak/registry.db";
    if (canWrite(machine)) {
        return {machine, true, ""};
    }
    return {overlayPath(), true, machine};
}

void selectRegistry(const RegistryLayout& layout) {
    auto store = RegistryStore::open(layout);
    std::lock_guard<std::mutex> lock(selectionMutex);
    selectedStore = std::move(store);
}

RegistryState registryState() {
    const std::shared_ptr<RegistryStore> store = currentRegistryStore();
    const auto [file, reason] = store->problem();
    return {store->layout(), file, reason};
}

bool registryWritesArePerUser() {
    const RegistryLayout layout = currentRegistryStore()->layout();
    return layout.writable && !layout.underlayPath.empty();
}

std::shared_ptr<RegistryStore> currentRegistryStore() {
    std::lock_guard<std::mutex> lock(selectionMutex);
    if (selectedStore == nullptr) {
        selectedStore = RegistryStore::open(defaultRegistryLayout());
    } else if (selectedStore->openError() != ERROR_SUCCESS) {
        // A store that was locked or missing a moment ago may open now.
        selectedStore = RegistryStore::open(selectedStore->layout());
    }
    return selectedStore;
}

namespace {

// The part the two openings share: argument checks, the path of subKey below key, and a new
// handle for the key that find (a lookup or a creation in the store) gives.
template <typename Find>
LONG openHandle(HKEY key, const char* subKey, HKEY* result, bool writeAccess, Find find) {
    if (result == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    *result = nullptr;
    Target target;
    std::string path;
    if (const LONG error = locate(key, subKey, &target, &path); error != ERROR_SUCCESS) {
        return error;
    }
    KeyIds ids;
    if (const LONG error = find(target, path, &ids); error != ERROR_SUCCESS) {
        return error;
    }
    *result = newHandle(target.storeHolder(), std::move(path), ids, writeAccess);
    return ERROR_SUCCESS;
}

}  // namespace

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD, REGSAM access, HKEY* result) {
    const bool wantsWrite = (access & kWriteRights) != 0;
    return openHandle(key, subKey, result, wantsWrite,
                      [wantsWrite](Target& target, const std::string& path, KeyIds* ids) {
                          if (wantsWrite && !target.store->writable()) {
                              return ERROR_ACCESS_DENIED;
                          }
                          return target.store->findKey(target.key, path, ids);
                      });
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
    return openHandle(key, subKey, result, true,
                      [](Target& target, const std::string& path, KeyIds* ids) {
                          return target.store->createKey(target.key, path, ids);
                      });
}

LONG RegCloseKey(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) {
        return ERROR_SUCCESS;
    }
    std::lock_guard<std::mutex> lock(handlesMutex);
    return openHandles.erase(key) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classLength, DWORD*, DWORD* subKeys,
                      DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorLength, FILETIME* lastWriteTime) {
    Target target;
    if (const LONG error = resolve(key, &target); error != ERROR_SUCCESS) {
        return error;
    }
    KeyInfo info;
    if (const LONG error = target.store->keyInfo(
            target.key, subKeys != nullptr || maxSubKeyLength != nullptr, &info);
        error != ERROR_SUCCESS) {
        return error;
    }
    if (className != nullptr && classLength != nullptr && *classLength > 0) {
        className[0] = '\0';
    }
    const std::pair<DWORD*, DWORD> outputs[] = {
        {classLength, 0},
        {subKeys, info.subKeys},
        {maxSubKeyLength, info.maxSubKeyLength},
        {maxClassLength, 0},
        {values, info.values},
        {maxValueNameLength, info.maxValueNameLength},
        {maxValueLength, info.maxValueLength},
        {securityDescriptorLength, 0},
    };
    for (const auto& [out, value] : outputs) {
        if (out != nullptr) {
            *out = value;
        }
    }
    if (lastWriteTime != nullptr) {
        *lastWriteTime = FILETIME{0, 0};
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD*, DWORD* type, BYTE* data,
                      DWORD* dataLength) {
    if (data != nullptr && dataLength == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    std::string valueKey;
    if (const LONG error = valueName(name, &valueKey); error != ERROR_SUCCESS) {
        return error;
    }
    Target target;
    if (const LONG error = resolve(key, &target); error != ERROR_SUCCESS) {
        return error;
    }
    ValueData value;
    if (const LONG error = target.store->queryValue(target.key, valueKey, &value);
        error != ERROR_SUCCESS) {
        return error;
    }
    if (type != nullptr) {
        *type = value.type;
    }
    return copyRegistryData(value.bytes, data, dataLength);
}

namespace {

// Gives use the item a walk of key's subkeys or values reads at index, from the listing the
// handle keeps. The listing is read again at index 0, so that a walk that starts again sees the
// store as it is then, and at an index it does not reach when the store has been written since,
// so that the end of a walk is the end of what the store holds. The root keeps nothing and
// reads the list each time.
template <typename Items, typename Read, typename Use>
LONG enumerated(const Target& target, Listing<Items> HKEY__::*kept, DWORD index, Read read,
                Use use) {
    Listing<Items> rootListing;
    Listing<Items>* listing = &rootListing;
    std::unique_lock<std::mutex> lock;
    if (target.handle != nullptr) {
        lock = std::unique_lock<std::mutex>(target.handle->enumerationMutex);
        listing = &(target.handle.get()->*kept);
    }
    bool current = false;
    if (index > 0 && index >= listing->items.size() && target.handle != nullptr) {
        StoreVersion now;
        current = target.store->version(&now) == ERROR_SUCCESS && now == listing->version;
    }
    if (index == 0 || (index >= listing->items.size() && !current)) {
        if (const LONG error = read(&listing->items, &listing->version); error != ERROR_SUCCESS) {
            *listing = Listing<Items>();
            return error;
        }
    }
    if (index >= listing->items.size()) {
        return ERROR_NO_MORE_ITEMS;
    }
    return use(listing->items[index]);
}

}  // namespace

LONG RegEnumKeyA(HKEY key, DWORD index, char* name, DWORD nameLength) {
    if (name == nullptr) {
        return ERROR_INVALID_PARAMETER;
    }
    Target target;
    if (const LONG error = resolve(key, &target); error != ERROR_SUCCESS) {
        return error;
    }
    return enumerated(
        target, &HKEY__::subkeys, index,
        [&target](std::vector<std::string>* names, StoreVersion* version) {
            return target.store->enumKeys(target.key, names, version);
        },
        [&](const std::string& found) {
            if (nameLength < found.size() + 1) {
                return ERROR_MORE_DATA;
            }
            std::memcpy(name, found.c_str(), found.size() + 1);
            return ERROR_SUCCESS;
        });
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD*, DWORD* type,
                   BYTE* data, DWORD* dataLength) {
    if (name == nullptr || nameLength == nullptr || (data != nullptr && dataLength == nullptr)) {
        return ERROR_INVALID_PARAMETER;
    }
    Target target;
    if (const LONG error = resolve(key, &target); error != ERROR_SUCCESS) {
        return error;
    }
    return enumerated(
        target, &HKEY__::values, index,
        [&target](ValueList* values, StoreVersion* version) {
            return target.store->enumValues(target.key, values, version);
        },
        [&](const ValueList::Item& found) {
            if (*nameLength < found.name.size() + 1) {
                return ERROR_MORE_DATA;
            }
            std::memcpy(name, found.name.data(), found.name.size());
            name[found.name.size()] = '\0';
            *nameLength = static_cast<DWORD>(found.name.size());
            if (type != nullptr) {
                *type = found.type;
            }
            return copyRegistryData(found.bytes, data, dataLength);
        });
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD, DWORD type, const BYTE* data,
                    DWORD dataLength) {
    if (data == nullptr && dataLength != 0) {
        return ERROR_INVALID_PARAMETER;
    }
    ValueData value{
        type, std::string(reinterpret_cast<const char*>(data), data != nullptr ? dataLength : 0)};
    Target target;
    std::string valueKey;
    if (const LONG error = valueTarget(key, name, &target, &valueKey); error != ERROR_SUCCESS) {
        return error;
    }
    return target.store->setValue(target.key, valueKey, value);
}

LONG RegDeleteValueA(HKEY key, const char* name) {
    Target target;
    std::string valueKey;
    if (const LONG error = valueTarget(key, name, &target, &valueKey); error != ERROR_SUCCESS) {
        return error;
    }
    return target.store->deleteValue(target.key, valueKey);
}

namespace {

// The path of subKey below key, for the two deletions; the root itself cannot be deleted.
LONG deletionTarget(HKEY key, const char* subKey, Target* target, std::string* path) {
    if (subKey == nullptr || subKey[0] == '\0') {
        return ERROR_INVALID_PARAMETER;
    }
    if (const LONG error = locate(key, subKey, target, path); error != ERROR_SUCCESS) {
        return error;
    }
    return path->empty() ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

}  // namespace

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    Target target;
    std::string path;
    if (const LONG error = deletionTarget(key, subKey, &target, &path); error != ERROR_SUCCESS) {
        return error;
    }
    return target.store->deleteKey(target.key, path);
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    Target target;
    std::string path;
    if (const LONG error = deletionTarget(key, subKey, &target, &path); error != ERROR_SUCCESS) {
        return error;
    }
    return target.store->deleteTree(target.key, path);
}

}  // namespace platform

// The root handle is an address the store gives out for no key.
const HKEY HKEY_LOCAL_MACHINE = &platform::rootSentinel;
