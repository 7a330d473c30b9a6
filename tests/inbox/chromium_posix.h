// Debian's Chromium (/usr/bin/chromium, package chromium) run headless on one page, for the
// console's page tests: the page's DOM once its scripts have run, or a screenshot, and what
// Chromium logged, where each message of the page's console is a line with "CONSOLE".
#ifndef FENWIX_TESTS_INBOX_CHROMIUM_POSIX_H
#define FENWIX_TESTS_INBOX_CHROMIUM_POSIX_H

#include "inbox_posix_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace fenwix_test {

struct ChromiumRun {
    // What Chromium wrote to its standard output: the DOM with --dump-dom.
    std::string output;
    // Its log on standard error (--enable-logging=stderr).
    std::string log;
};

// Loads url in a fresh profile below folder with mode (--dump-dom, or --screenshot=FILE and a
// window size) and returns once Chromium ends. The page gets 10 s of virtual time, which runs
// ahead while nothing is pending, so its requests to the console's data finish before the DOM
// is taken. Throws when Chromium is missing, fails, or takes more than 60 s.
inline ChromiumRun runChromium(const std::string& url, const std::vector<std::string>& mode,
                               const std::string& folder) {
    const char* const program = "/usr/bin/chromium";
    if (::access(program, X_OK) != 0) {
        throw std::runtime_error("/usr/bin/chromium is missing (Debian package chromium)");
    }
    // Without the network flags Chromium keeps trying hosts a closed network refuses; as root it
    // starts only without its sandbox.
    std::vector<std::string> argv = {program,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--user-data-dir=" + folder + "/profile",
                                     "--enable-logging=stderr",
                                     "--v=0",
                                     "--virtual-time-budget=10000"};
    if (::geteuid() == 0) {
        argv.emplace_back("--no-sandbox");
    }
    argv.insert(argv.end(), mode.begin(), mode.end());
    argv.push_back(url);
    std::vector<char*> pointers;
    for (std::string& arg : argv) {
        pointers.push_back(arg.data());
    }
    pointers.push_back(nullptr);
    const std::string outputPath = folder + "/chromium.out";
    const std::string logPath = folder + "/chromium.log";
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&files, 2, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // A group of its own, so that its helper processes are ended with it.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, program, &files, &attributes, pointers.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        throw std::runtime_error("cannot start /usr/bin/chromium");
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            throw std::runtime_error("Chromium did not end in 60 s:\n" + readWhole(logPath));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-pid, SIGKILL);
    ChromiumRun run{readWhole(outputPath), readWhole(logPath)};
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("Chromium failed:\n" + run.log);
    }
    return run;
}

// The lines of Chromium's log that are messages of the page's console (errors, warnings,
// uncaught exceptions, resources that failed to load, what the page logged itself).
inline std::vector<std::string> consoleMessages(const std::string& log) {
    std::vector<std::string> messages;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);) {
        if (line.find(":CONSOLE") != std::string::npos) {
            messages.push_back(line);
        }
    }
    return messages;
}

}  // namespace fenwix_test

#endif
