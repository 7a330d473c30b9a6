// Starting other programs, in place of the shell's "open": without a shell, detached, and never
// waited for.
#ifndef FENWIX_PLATFORM_PROCESS_H
#define FENWIX_PLATFORM_PROCESS_H

#include "platform/Registry.h"

#include <string>
#include <vector>

namespace platform {

// The full path of program found on PATH (it must be executable; on Windows ".exe" is added to
// a name without an extension, and the system's search order is used), or empty.
std::string findProgram(const std::string& program);

// Runs the program at path with arguments (argv[0] included), detached from this process and
// never waited for: on Linux it is reparented at once, so it never becomes a zombie of the game;
// on Windows it gets no console and no handle of the game, and each argument reaches it
// unchanged through the command line (an argv[0] with a quote cannot, and is refused). False when
// it could not be started.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments);

// This process's id.
DWORD GetCurrentProcessId();

}  // namespace platform

#endif
