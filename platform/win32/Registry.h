// The registry calls on Windows: the system's own, with the two rules a game of this publisher
// needs on a player's machine, where the system's calls alone would fail them.
//
// - One view for every game. Keys below HKEY_LOCAL_MACHINE are opened in the 32-bit view
//   (KEY_WOW64_32KEY), from the 64-bit DLL as from the 32-bit one: the publisher's installers
//   and earlier games are 32-bit programs, so on 64-bit Windows their keys are in
//   SOFTWARE\WOW6432Node, which a 64-bit program does not see by default. On 32-bit Windows
//   there is one view and the flag changes nothing.
// - A per-user overlay for a player who may not write the machine's keys (every standard user
//   since Windows Vista; registry virtualization does not help a program with a manifest).
//   Whether this process may write them is asked once, when the registry is first used: can
//   SOFTWARE\Orvak (or, while it is missing, SOFTWARE) be opened to be written. When it cannot,
//   every write goes to the same path below HKEY_CURRENT_USER (HKCU\Software\Orvak\...), and
//   reads see the user's keys and values over the machine's:
//   - a value of the user's shadows the machine's value of the same name; a value set to exactly
//     what the machine holds (type and bytes) is not kept as the user's, and a copy the user had
//     goes, so that what the administrator changes later shows through where the player has
//     nothing of their own, even after a record is written back whole;
//   - a walk of a key's subkeys or values lists those of both once, in case-insensitive order;
//   - what the machine holds cannot be deleted (ERROR_ACCESS_DENIED), so nothing the
//     administrator set comes back or goes away behind the player's back, and a key deleted in
//     the overlay stays deleted;
//   - a RegistryTransaction's writes all go to the one place this process writes.
//   A handle sees the user's key when it existed as the handle was opened or was made through
//   the handle. RegQueryInfoKeyA's longest name and value may be longer than the longest the
//   walk lists (the longest of either side).
//   Where the machine's keys may be written, every call is the system's own, on the machine's
//   keys in the 32-bit view: the overlay is neither read nor written.
//
// RegistryTransaction holds a named mutex, one for every process of every user on the machine
// that uses this library, as the registry under HKEY_LOCAL_MACHINE is one for all of them.
// The holding thread's own registry calls go on as usual meanwhile; commit() and destruction
// belong to that thread, which alone may release the mutex.
#ifndef FENWIX_PLATFORM_WIN32_REGISTRY_H
#define FENWIX_PLATFORM_WIN32_REGISTRY_H

#include <windows.h>

namespace platform {

using ::BYTE;
using ::DWORD;
using ::FILETIME;
using ::LONG;
using ::REGSAM;

// Where this process's writes go.
struct RegistryLayout {
    // True: HKEY_LOCAL_MACHINE is only read, and writes go to the user's overlay.
    bool userOverlay = false;
};

// Asks the system whether this process may write the machine's keys (see the top of this file).
RegistryLayout defaultRegistryLayout();
// Makes later calls on HKEY_LOCAL_MACHINE use layout; handles opened before keep theirs.
void selectRegistry(const RegistryLayout& layout);

// How long a transaction waits for another process's to end before it fails with ERROR_BUSY.
constexpr int kRegistryBusyTimeoutMs = 2000;

}  // namespace platform

#endif
