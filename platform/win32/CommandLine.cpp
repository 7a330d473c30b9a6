#include "platform/win32/CommandLine.h"

namespace platform {
namespace {

// Backslashes are literal except before a quote, where 2n of them give n and a following
// quote is escaped by one more.
void appendQuoted(const std::string& argument, std::string* line) {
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
        if (c == '"') {
            line->append(backslashes * 2 + 1, '\\');
        } else {
            line->append(backslashes, '\\');
        }
        backslashes = 0;
        *line += c;
    }
    line->append(backslashes * 2, '\\');
    *line += '"';
}

}  // namespace

bool commandLine(const std::vector<std::string>& arguments, std::string* line) {
    // The program's name is read up to the next quote, without escapes.
    if (arguments.empty() || arguments[0].find('"') != std::string::npos) {
        return false;
    }
    *line = '"' + arguments[0] + '"';
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        *line += ' ';
        appendQuoted(arguments[i], line);
    }
    return true;
}

}  // namespace platform
