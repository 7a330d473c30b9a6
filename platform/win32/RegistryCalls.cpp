// The registry calls on Windows: the machine's keys in the 32-bit view, or the user's overlay
// over them, as the process's layout says. An HKEY this file hands out for the overlay is the
// address of its OverlayKey, kept in a table: a call on a key the table does not hold goes to
// the system as it is.
#include "platform/Registry.h"

#include "platform/win32/RegistryOverlay.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {
namespace {

// The rights that ask to change a key (as opposed to reading it).
constexpr REGSAM kWriteRights =
    KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_CREATE_LINK | DELETE | WRITE_DAC | WRITE_OWNER;

std::mutex layoutMutex;
bool layoutChosen = false;
RegistryLayout chosenLayout;

RegistryLayout currentLayout() {
    std::lock_guard<std::mutex> lock(layoutMutex);
    if (!layoutChosen) {
        chosenLayout = defaultRegistryLayout();
        layoutChosen = true;
    }
    return chosenLayout;
}

// Open overlay keys. A call works on a shared copy, so a key closed by another thread meanwhile
// stays valid until that call returns.
std::mutex handlesMutex;
std::unordered_map<HKEY, std::shared_ptr<OverlayKey>> overlayHandles;

// The overlay key a call on key works on; null for a key of the system's.
std::shared_ptr<OverlayKey> overlayOf(HKEY key) {
    if (key == HKEY_LOCAL_MACHINE) {
        return currentLayout().userOverlay ? OverlayKey::root() : nullptr;
    }
    std::lock_guard<std::mutex> lock(handlesMutex);
    const auto found = overlayHandles.find(key);
    return found != overlayHandles.end() ? found->second : nullptr;
}

// Hands out opened as an HKEY when the opening succeeded.
LONG handOut(LONG error, std::shared_ptr<OverlayKey> opened, HKEY* result) {
    *result = nullptr;
    if (error == ERROR_SUCCESS) {
        *result = reinterpret_cast<HKEY>(opened.get());
        std::lock_guard<std::mutex> lock(handlesMutex);
        overlayHandles.emplace(*result, std::move(opened));
    }
    return error;
}

}  // namespace

RegistryLayout defaultRegistryLayout() {
    // The key the library writes, or while it is missing the key it would be made in. Asked
    // without writing anything: where the machine may be written, nothing changes.
    HKEY key = nullptr;
    LONG opened = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0,
                                  KEY_SET_VALUE | KEY_CREATE_SUB_KEY | kMachineView, &key);
    if (opened == ERROR_FILE_NOT_FOUND) {
        opened = ::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0,
                                 KEY_CREATE_SUB_KEY | kMachineView, &key);
    }
    if (opened == ERROR_SUCCESS) {
        ::RegCloseKey(key);
    }
    // Any other failure is the machine's to report, call by call.
    return {opened == ERROR_ACCESS_DENIED};
}

void selectRegistry(const RegistryLayout& layout) {
    std::lock_guard<std::mutex> lock(layoutMutex);
    chosenLayout = layout;
    layoutChosen = true;
}

bool registryWritesArePerUser() {
    return currentLayout().userOverlay;
}

LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result) {
    if (const auto overlay = overlayOf(key)) {
        if (result == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        std::shared_ptr<OverlayKey> opened;
        const LONG error =
            OverlayKey::open(*overlay, subKey, (access & kWriteRights) != 0, &opened);
        return handOut(error, std::move(opened), result);
    }
    return ::RegOpenKeyExA(key, subKey, options, access | kMachineView, result);
}

LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result) {
    if (const auto overlay = overlayOf(key)) {
        if (result == nullptr) {
            return ERROR_INVALID_PARAMETER;
        }
        std::shared_ptr<OverlayKey> made;
        const LONG error = OverlayKey::create(*overlay, subKey, &made);
        return handOut(error, std::move(made), result);
    }
    // The rights RegCreateKeyA asks for, in the library's view.
    return ::RegCreateKeyExA(key, subKey != nullptr ? subKey : "", 0, nullptr,
                             REG_OPTION_NON_VOLATILE, MAXIMUM_ALLOWED | kMachineView, nullptr,
                             result, nullptr);
}

LONG RegCloseKey(HKEY key) {
    {
        std::lock_guard<std::mutex> lock(handlesMutex);
        if (overlayHandles.erase(key) != 0) {
            return ERROR_SUCCESS;
        }
    }
    return ::RegCloseKey(key);
}

LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classLength, DWORD* reserved,
                      DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorLength, FILETIME* lastWriteTime) {
    const auto overlay = overlayOf(key);
    if (overlay == nullptr) {
        return ::RegQueryInfoKeyA(key, className, classLength, reserved, subKeys, maxSubKeyLength,
                                  maxClassLength, values, maxValueNameLength, maxValueLength,
                                  securityDescriptorLength, lastWriteTime);
    }
    if (const LONG error = overlay->queryInfo(subKeys, maxSubKeyLength, values, maxValueNameLength,
                                              maxValueLength);
        error != ERROR_SUCCESS) {
        return error;
    }
    if (className != nullptr && classLength != nullptr && *classLength > 0) {
        className[0] = '\0';
    }
    for (DWORD* none : {classLength, maxClassLength, securityDescriptorLength}) {
        if (none != nullptr) {
            *none = 0;
        }
    }
    if (lastWriteTime != nullptr) {
        *lastWriteTime = FILETIME{0, 0};
    }
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataLength) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->queryValue(name, type, data, dataLength);
    }
    return ::RegQueryValueExA(key, name, reserved, type, data, dataLength);
}

LONG RegEnumKeyA(HKEY key, DWORD index, char* name, DWORD nameLength) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->enumKey(index, name, nameLength);
    }
    return ::RegEnumKeyA(key, index, name, nameLength);
}

LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataLength) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->enumValue(index, name, nameLength, type, data, dataLength);
    }
    return ::RegEnumValueA(key, index, name, nameLength, reserved, type, data, dataLength);
}

LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataLength) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->setValue(name, type, data, dataLength);
    }
    return ::RegSetValueExA(key, name, reserved, type, data, dataLength);
}

LONG RegDeleteValueA(HKEY key, const char* name) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->deleteValue(name);
    }
    return ::RegDeleteValueA(key, name);
}

LONG RegDeleteKeyA(HKEY key, const char* subKey) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->deleteKey(subKey);
    }
    return ::RegDeleteKeyExA(key, subKey, kMachineView, 0);
}

LONG RegDeleteTreeA(HKEY key, const char* subKey) {
    if (const auto overlay = overlayOf(key)) {
        return overlay->deleteTree(subKey);
    }
    if (subKey == nullptr || subKey[0] == '\0') {
        return ::RegDeleteTreeA(key, subKey);
    }
    // The system's call has no view of its own: the tree is emptied through a key opened in the
    // library's view, and the key itself deleted in it.
    HKEY tree = nullptr;
    if (const LONG opened = ::RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS | kMachineView, &tree);
        opened != ERROR_SUCCESS) {
        return opened;
    }
    const LONG emptied = ::RegDeleteTreeA(tree, nullptr);
    ::RegCloseKey(tree);
    if (emptied != ERROR_SUCCESS) {
        return emptied;
    }
    return ::RegDeleteKeyExA(key, subKey, kMachineView, 0);
}

}  // namespace platform
