// The Windows backend's one way of starting a program, for startDetached (platform/Process.h)
// and for the browser (platform/Browser.h), which differ only in the creation flags.
#ifndef FENWIX_PLATFORM_WIN32_PROCESS_H
#define FENWIX_PLATFORM_WIN32_PROCESS_H

#include <windows.h>

#include <string>
#include <vector>

namespace platform {

// CreateProcessA of the program at path with arguments (argv[0] included) and creationFlags;
// nothing waits for it. The program is named apart from the command line, so that no part of a
// path with spaces is taken for a program of its own; each argument reaches it unchanged through
// the command line (an argv[0] with a quote cannot, and is refused); no handle of the game is
// inherited. False when it could not be started.
bool startDetached(const std::string& path, const std::vector<std::string>& arguments,
                   DWORD creationFlags);

}  // namespace platform

#endif
