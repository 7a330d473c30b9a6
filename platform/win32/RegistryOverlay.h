// A key as a player who may not write the machine's keys sees it: the machine's key below
// HKEY_LOCAL_MACHINE (32-bit view, only read) with the user's key of the same path below
// HKEY_CURRENT_USER over it, which takes every write. Internal to the platform layer:
// RegistryCalls.cpp hands these out as HKEYs and routes the calls made on them here;
// platform/win32/Registry.h states the rules.
//
// Keys are opened by their whole path from the two roots, never relative to another handle, so
// the two sides of a key always name the same path.
//
// Concurrency: every function may be called from any thread on the same key.
#ifndef FENWIX_PLATFORM_WIN32_REGISTRY_OVERLAY_H
#define FENWIX_PLATFORM_WIN32_REGISTRY_OVERLAY_H

#include "platform/Registry.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// The view of HKEY_LOCAL_MACHINE that every call of the library uses.
constexpr REGSAM kMachineView = KEY_WOW64_32KEY;

class OverlayKey {
public:
    // HKEY_LOCAL_MACHINE over HKEY_CURRENT_USER; never closes either.
    static std::shared_ptr<OverlayKey> root();
    // subKey below parent. A writable key takes writes, the user's key being made at the first.
    static LONG open(const OverlayKey& parent, const char* subKey, bool writable,
                     std::shared_ptr<OverlayKey>* result);
    // subKey below parent, the user's key made now (with every missing key above it).
    static LONG create(const OverlayKey& parent, const char* subKey,
                       std::shared_ptr<OverlayKey>* result);

    ~OverlayKey();
    OverlayKey(const OverlayKey&) = delete;
    OverlayKey& operator=(const OverlayKey&) = delete;

    // The calls of the same name, without what this store does not keep (class, security,
    // write time); any out-pointer may be null.
    LONG queryInfo(DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* values, DWORD* maxValueNameLength,
                   DWORD* maxValueLength);
    LONG queryValue(const char* name, DWORD* type, BYTE* data, DWORD* dataLength);
    // A walk reads the merged list at index 0 and keeps it for the later indexes.
    LONG enumKey(DWORD index, char* name, DWORD nameLength);
    LONG enumValue(DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data,
                   DWORD* dataLength);
    LONG setValue(const char* name, DWORD type, const BYTE* data, DWORD dataLength);
    LONG deleteValue(const char* name);
    LONG deleteKey(const char* subKey);
    LONG deleteTree(const char* subKey);

    struct Value {
        std::string name;
        DWORD type = REG_NONE;
        std::string bytes;
    };

private:
    OverlayKey(std::string path, HKEY machine, HKEY user, bool writable, bool owned);

    // The user's key, or null while there is none.
    HKEY userSide();
    // The user's key, made when missing.
    LONG writableUserSide(HKEY* key);
    // Whether the machine's value name has exactly this type and these bytes.
    bool machineHolds(const char* name, DWORD type, const BYTE* data, DWORD dataLength);
    // The path of subKey below this key, to be deleted: ERROR_ACCESS_DENIED when the machine
    // holds it.
    LONG deletable(const char* subKey, std::string* path) const;
    LONG readSubKeys(std::vector<std::string>* names);
    LONG readValues(std::vector<Value>* values);
    // The item of walked at index, the list read again with read at index 0; under walkMutex_.
    template <typename Item>
    LONG walkTo(std::vector<Item>* walked, LONG (OverlayKey::*read)(std::vector<Item>*),
                DWORD index, const Item** found);

    const std::string path_;
    const HKEY machine_;
    const bool writable_;
    const bool owned_;
    std::mutex userMutex_;
    HKEY user_;
    // What a walk read at index 0.
    std::mutex walkMutex_;
    std::vector<std::string> walkedKeys_;
    std::vector<Value> walkedValues_;
};

}  // namespace platform

#endif
