// The machine store on Linux: a registry shaped like the Win32 one under HKEY_LOCAL_MACHINE,
// backed by one SQLite database file. Same names, argument order, error codes and value types;
// the constants are global, as the macros of Windows' headers are.
//
// Semantics beyond those of platform/Registry.h:
// - Key paths are backslash-separated and relative to the handle given. Key and value names are
//   case-insensitive for ASCII and keep the case they were created with.
// - RegEnumKeyA lists subkeys in case-insensitive name order.
// - Data is stored with exactly the bytes given: a REG_SZ written without its NUL reads back
//   without it.
// - RegQueryValueExA with a buffer that is too short fails with ERROR_MORE_DATA, reports the size
//   needed and leaves the buffer untouched; so does a query that finds nothing.
// - RegDeleteKeyA fails with ERROR_ACCESS_DENIED on a key that has subkeys; RegDeleteTreeA is
//   one change.
// - RegQueryInfoKeyA: the class, security descriptor and write time are not kept; they come
//   back empty, 0 and 0. RegEnumValueA lists values in case-insensitive name order.
// - A handle of a key that has been deleted (by anyone) fails every later call with
//   ERROR_KEY_DELETED, even when a key of the same name has been created since.
// - Each call that writes is one transaction. Several processes may use one store at once; a
//   process killed at any moment leaves every value old or new. The database keeps a rollback
//   journal, so reading needs no write access to the file or its folder; a store found in
//   write-ahead-log mode is changed back by the first opening that may write it. The calls of a
//   RegistryReadBatch share one lock of the file; another process's change waits for the batch
//   to end, and every read sees each change that was kept before the batch began.
// - A store that cannot be written acts like a registry without rights: opening for write,
//   creating, setting and deleting fail with ERROR_ACCESS_DENIED; one that cannot be read fails
//   every call with ERROR_ACCESS_DENIED. A file that is not a database, or is damaged, makes
//   calls fail with ERROR_BADDB; one locked by others for longer than kRegistryBusyTimeoutMs
//   makes them fail with ERROR_BUSY. Nothing is written to any stream.
// - A store file that is deleted or replaced while a process uses it is noticed by the next call,
//   which opens the file the path names now; a handle opened before then goes on with the key of
//   the same path there (ERROR_KEY_DELETED when there is none). A transaction stays with the
//   file it began on.
//
// Where the store lives: the file named by the environment variable FENWIX_REGISTRY; without it
// the machine store /var/games/orvak/registry.db, or, for a user who cannot write there, a
// per-user overlay ($XDG_STATE_HOME/orvak/registry.db, default ~/.local/state/orvak/) whose keys
// and values reads see over those of the machine store. Keys and values that exist only in the
// read-only machine store cannot be deleted (ERROR_ACCESS_DENIED). A value set to exactly what
// the machine store holds (type and bytes) is not kept in the overlay, and a copy there goes:
// what the administrator changes later then shows where the player has nothing of their own.
//
// Concurrency: every function may be called from any thread; a handle may be used by several
// threads at once.
#ifndef FENWIX_PLATFORM_POSIX_REGISTRY_H
#define FENWIX_PLATFORM_POSIX_REGISTRY_H

#include <cstdint>
#include <string>

// The same opaque handle type the public header declares.
typedef struct HKEY__* HKEY;

namespace platform {

using LONG = std::int32_t;
using DWORD = std::uint32_t;
using BYTE = unsigned char;
using REGSAM = DWORD;

}  // namespace platform

constexpr platform::LONG ERROR_SUCCESS = 0;
constexpr platform::LONG ERROR_FILE_NOT_FOUND = 2;
constexpr platform::LONG ERROR_ACCESS_DENIED = 5;
constexpr platform::LONG ERROR_INVALID_HANDLE = 6;
constexpr platform::LONG ERROR_OUTOFMEMORY = 14;
constexpr platform::LONG ERROR_INVALID_PARAMETER = 87;
constexpr platform::LONG ERROR_DISK_FULL = 112;
constexpr platform::LONG ERROR_BAD_PATHNAME = 161;
constexpr platform::LONG ERROR_BUSY = 170;
constexpr platform::LONG ERROR_MORE_DATA = 234;
constexpr platform::LONG ERROR_NO_MORE_ITEMS = 259;
constexpr platform::LONG ERROR_BADDB = 1009;
constexpr platform::LONG ERROR_KEY_DELETED = 1018;

constexpr platform::DWORD REG_NONE = 0;
constexpr platform::DWORD REG_SZ = 1;
constexpr platform::DWORD REG_EXPAND_SZ = 2;
constexpr platform::DWORD REG_BINARY = 3;
constexpr platform::DWORD REG_DWORD = 4;

constexpr platform::REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr platform::REGSAM KEY_SET_VALUE = 0x0002;
constexpr platform::REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr platform::REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr platform::REGSAM KEY_READ = 0x20019;
constexpr platform::REGSAM KEY_WRITE = 0x20006;
constexpr platform::REGSAM KEY_ALL_ACCESS = 0xF003F;

// The root of the store. Never closed; RegCloseKey accepts it and does nothing.
extern const HKEY HKEY_LOCAL_MACHINE;

namespace platform {

// How long a call waits for a store that another program keeps locked.
constexpr int kRegistryBusyTimeoutMs = 2000;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// Where the store is and how it may be used.
struct RegistryLayout {
    // The database that writes go to. Created when missing and writable.
    std::string path;
    // False: the store is only read, every write is refused.
    bool writable = true;
    // A read-only database that reads see below path's keys and values; empty for none.
    std::string underlayPath;
};

// The layout this process uses when nothing was selected: see the top of this file.
RegistryLayout defaultRegistryLayout();
// Makes later RegOpenKeyExA and RegCreateKeyA on HKEY_LOCAL_MACHINE use the store of layout.
// Handles opened before keep the store they were opened on.
void selectRegistry(const RegistryLayout& layout);

// The store that calls on HKEY_LOCAL_MACHINE use now, for messages to people.
struct RegistryState {
    RegistryLayout layout;
    // When it could not be opened: the file that stopped it and what the system or the
    // database said of that file; both "" when it opened.
    std::string failedFile;
    std::string reason;
};
RegistryState registryState();

}  // namespace platform

#endif
