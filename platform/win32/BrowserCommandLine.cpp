#include "platform/win32/BrowserCommandLine.h"

namespace platform {
namespace {

void appendArgument(std::string* line, const std::string& argument) {
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
        *line += argument;
        return;
    }
    *line += '"';
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote.
        line->append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        *line += c;
    }
    // The closing quote must not be escaped by a trailing backslash.
    line->append(2 * backslashes, '\\');
    *line += '"';
}

}  // namespace

std::string commandLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i == 0) {
            line += '"' + arguments[0] + '"';
        } else {
            line += ' ';
            appendArgument(&line, arguments[i]);
        }
    }
    return line;
}

}  // namespace platform
