#include "syscall_trace.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

namespace bench {
namespace {

// Paths nothing names: the marks are failed access() calls that strace prints with the path.
const char kBeginMark[] = "/nonexistent/fenwix-syscalls-begin";
const char kEndMark[] = "/nonexistent/fenwix-syscalls-end";

// The call a trace line starts ("1234 read(3, ..." or "read(3, ..."), or empty for the lines
// that start none: a blocked call's "<... read resumed>", signals ("--- SIG") and exits ("+++").
std::string callOf(const std::string& line) {
    std::size_t start = 0;
    while (start < line.size() && std::isdigit(static_cast<unsigned char>(line[start]))) {
        ++start;
    }
    while (start < line.size() && line[start] == ' ') {
        ++start;
    }
    const std::size_t paren = line.find('(', start);
    if (paren == std::string::npos || line.compare(start, 4, "<...") == 0 ||
        line.compare(start, 3, "---") == 0 || line.compare(start, 3, "+++") == 0) {
        return std::string();
    }
    return line.substr(start, paren - start);
}

}  // namespace

void markCountedBegin() {
    ::access(kBeginMark, F_OK);
}

void markCountedEnd() {
    ::access(kEndMark, F_OK);
}

std::string straceProgram() {
    for (const char* path : {"/usr/bin/strace", "/bin/strace"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return std::string();
}

SyscallCount countSyscalls(const std::string& strace, const std::vector<std::string>& command,
                           const std::string& traceFile) {
    SyscallCount count;
    std::vector<std::string> words = {strace, "-f", "-qq", "-o", traceFile};
    words.insert(words.end(), command.begin(), command.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execv(strace.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        count.error = "the traced rounds failed";
        return count;
    }

    std::ifstream trace(traceFile);
    std::map<std::string, int> byName;
    bool begun = false;
    bool ended = false;
    for (std::string line; !ended && std::getline(trace, line);) {
        if (line.find(kBeginMark) != std::string::npos) {
            begun = true;
        } else if (line.find(kEndMark) != std::string::npos) {
            ended = begun;
        } else if (begun) {
            const std::string call = callOf(line);
            if (!call.empty()) {
                ++byName[call];
                ++count.calls;
            }
        }
    }
    if (!ended) {
        count.error = "the trace has no marks";
        return count;
    }
    count.byName.assign(byName.begin(), byName.end());
    std::stable_sort(count.byName.begin(), count.byName.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    return count;
}

}  // namespace bench
