// A command line that the C runtime's argument parser splits back into exactly the arguments
// given: no argument can add another or change its neighbours.
#ifndef FENWIX_PLATFORM_WIN32_COMMAND_LINE_H
#define FENWIX_PLATFORM_WIN32_COMMAND_LINE_H

#include <string>
#include <vector>

namespace platform {

// False when the program's own name (the first argument) holds a quote, which its parser
// cannot take, or when there is no argument at all.
bool commandLine(const std::vector<std::string>& arguments, std::string* line);

}  // namespace platform

#endif
