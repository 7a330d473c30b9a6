// Starting other programs, in place of the shell's "open": without a shell, detached, and never
// waited for.
#ifndef FENWIX_PLATFORM_PROCESS_H
#define FENWIX_PLATFORM_PROCESS_H

#include "platform/Registry.h"

#include <string>
#include <vector>

namespace platform {

// The full path of program found on PATH (it must be executable), or empty.
std::string findProgram(const std::string& program);

// Runs the program at path with arguments (argv[0] included), detached from this process: it
// is reparented at once, so it never becomes a zombie of the game and nothing waits for it.
// False when it could not be started.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments);

// This process's id.
DWORD GetCurrentProcessId();

}  // namespace platform

#endif
