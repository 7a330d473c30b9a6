// The command line CreateProcess gets for a program and its arguments.
#ifndef FENWIX_PLATFORM_WIN32_BROWSER_COMMAND_LINE_H
#define FENWIX_PLATFORM_WIN32_BROWSER_COMMAND_LINE_H

#include <string>
#include <vector>

namespace platform {

// arguments[0] (the program's path, which cannot hold a quote) in quotes, then every other
// argument written so that the usual parsing (CommandLineToArgvW, the C run-time's) gives it
// back as exactly one argument, unchanged: quoted when empty or holding white space or a quote,
// with quotes and the backslashes before them escaped.
std::string commandLine(const std::vector<std::string>& arguments);

}  // namespace platform

#endif
