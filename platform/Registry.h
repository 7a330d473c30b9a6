// The machine store: the registry under HKEY_LOCAL_MACHINE, reached with the Win32 calls, names,
// argument order, error codes and value types, so that the library's record keeping is written
// call by call as on Windows. On Windows these are the system's own registry calls; on Linux a
// store of the same shape kept in SQLite (platform/posix/Registry.h says where and how).
//
// The Win32 constants (ERROR_*, REG_*, KEY_*, HKEY_LOCAL_MACHINE) are written without a
// namespace, as Windows' own headers make them macros; the types and calls are those of
// namespace platform on both systems.
//
// Semantics the callers rely on, on both systems:
// - Key paths are backslash-separated and relative to the handle given. Key and value names are
//   case-insensitive for ASCII and keep the case they were created with.
// - RegQueryValueExA with a buffer that is too short fails with ERROR_MORE_DATA and reports the
//   size needed.
// - RegDeleteKeyA fails with ERROR_ACCESS_DENIED on a key that has subkeys.
// - Data is stored with exactly the bytes given: a REG_SZ written without its NUL reads back
//   without it. (Windows adds the NUL when the byte after those given is one, as it is after a
//   C string's length.)
//
// Concurrency: every function may be called from any thread; a handle may be used by several
// threads at once.
#ifndef FENWIX_PLATFORM_REGISTRY_H
#define FENWIX_PLATFORM_REGISTRY_H

#ifdef _WIN32
#include "platform/win32/Registry.h"
#else
#include "platform/posix/Registry.h"
#endif

#include <cstddef>
#include <memory>

namespace platform {

// The calls, with the system's meaning; what a backend adds is said in its header.

// Opens subKey below key ("" or null: key itself) into *result.
LONG RegOpenKeyExA(HKEY key, const char* subKey, DWORD options, REGSAM access, HKEY* result);
// Opens subKey below key for reading and writing, creating it and every missing key above it.
LONG RegCreateKeyA(HKEY key, const char* subKey, HKEY* result);
LONG RegCloseKey(HKEY key);
// Any out-pointer may be null. Lengths of names are in characters without the NUL.
LONG RegQueryInfoKeyA(HKEY key, char* className, DWORD* classLength, DWORD* reserved,
                      DWORD* subKeys, DWORD* maxSubKeyLength, DWORD* maxClassLength, DWORD* values,
                      DWORD* maxValueNameLength, DWORD* maxValueLength,
                      DWORD* securityDescriptorLength, FILETIME* lastWriteTime);
// name null or "": the key's unnamed value. With data null, reports the size in *dataLength.
LONG RegQueryValueExA(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data,
                      DWORD* dataLength);
// The name of subkey number index; nameLength counts the NUL. ERROR_NO_MORE_ITEMS past the end.
LONG RegEnumKeyA(HKEY key, DWORD index, char* name, DWORD nameLength);
// Value number index. *nameLength is the buffer's size on entry and the name's length (without
// the NUL) on success.
LONG RegEnumValueA(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* reserved,
                   DWORD* type, BYTE* data, DWORD* dataLength);
LONG RegSetValueExA(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD dataLength);
LONG RegDeleteValueA(HKEY key, const char* name);
// Deletes subKey below key, which must have no subkeys.
LONG RegDeleteKeyA(HKEY key, const char* subKey);
// Deletes subKey below key with all its subkeys and values.
LONG RegDeleteTreeA(HKEY key, const char* subKey);

// Longest name of one key (one component of a path) and of a value, in bytes.
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// Keeps the calls between construction and commit() together. Other threads of this process,
// and other processes using this library, wait while it lasts, so a value read, changed and
// written back inside one is never changed by anyone else meanwhile. On Linux the calls are
// also one change of the store: another process sees all of them or none, and destruction
// without commit() undoes them. Windows' registry has no such change for these calls: there a
// sequence cut off half way (the process killed, a call failing) stays half done.
// Only calls of the constructing thread take part.
class RegistryTransaction {
public:
    RegistryTransaction();
    RegistryTransaction(const RegistryTransaction&) = delete;
    RegistryTransaction& operator=(const RegistryTransaction&) = delete;
    ~RegistryTransaction();

    // ERROR_SUCCESS, or the error that made the change fail (on Linux nothing of it is then
    // kept).
    LONG status() const;
    LONG commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Makes the calls of the constructing thread, while it lives, one run of reads: on Linux they
// share one look at whether the store's file was replaced and one lock of it, instead of each
// taking its own, and other threads of this process wait while it lasts. A write inside one is
// kept as outside it and seen by the reads after it; a RegistryTransaction inside one, or one
// inside a RegistryTransaction, behaves as it would alone. Writers in other processes wait until
// it ends (at most kRegistryBusyTimeoutMs before they fail), so one covers only calls of the
// store and work in memory: no network, no waiting for anything or anyone. Windows' registry
// has nothing to share: there it does nothing.
class RegistryReadBatch {
public:
    RegistryReadBatch();
    RegistryReadBatch(const RegistryReadBatch&) = delete;
    RegistryReadBatch& operator=(const RegistryReadBatch&) = delete;
    ~RegistryReadBatch();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Whether this process's writes go to a store of the player's own, read over the machine's,
// because the player may not write the machine's: what it writes is then seen by this user
// alone.
bool registryWritesArePerUser();

}  // namespace platform

#endif
