// Stand-ins for the browser and for xdg-open that record how they were started, an environment
// that puts them first on PATH, and a virtual X screen for the placement arithmetic.
//
// The library starts the browser detached and never waits for it, so a stand-in's record
// appears some time after the call returned; settle waits for every stand-in to finish.
#ifndef FENWIX_TESTS_SUPPORT_X11_BROWSER_STAND_IN_H
#define FENWIX_TESTS_SUPPORT_X11_BROWSER_STAND_IN_H

#include "ads/BrowserWindow.h"
#include "tests/support/x11/XDesktop.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fenwix_test {

// Sets (or, with nullopt, removes) an environment variable until the end of the scope.
class ScopedEnv {
public:
    ScopedEnv(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            old_ = old;
        }
        set(value);
    }
    ~ScopedEnv() { set(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A fresh folder below /tmp, removed with everything in it at the end of the scope.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            path_ = pattern;
        }
    }
    ~TempFolder() {
        if (!path_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

inline void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    ::chmod(path.c_str(), mode);
}

// One start of a stand-in.
struct Launch {
    std::string program;
    // Everything after the program's own path.
    std::vector<std::string> arguments;
    pid_t pid = 0;
    // The stand-in's parent when it began to run.
    pid_t parent = 0;
};

enum class StandIn {
    recording,
    // A recording script without the execute permission.
    notExecutable,
    // Executable, but its interpreter does not exist, so exec fails.
    failsToStart,
    // Records, then stays alive for 30 s.
    lingering,
};

// Two folders of stand-ins (browsers, openers) and the records of their starts.
//
// A badge file is held open, inheritably, for as long as the object lives: every process this
// one starts meanwhile holds it too, from fork through exec to its end, which tells whether a
// stand-in still runs (its command line alone reads empty while exec loads the program).
class StandIns {
public:
    explicit StandIns(std::string root) : root_(std::move(root)) {
        std::filesystem::create_directories(browsers());
        std::filesystem::create_directories(openers());
        std::filesystem::create_directories(records());
        badge_ = ::open(badge().c_str(), O_RDONLY | O_CREAT, 0644);
    }
    ~StandIns() {
        if (badge_ >= 0) {
            ::close(badge_);
        }
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    std::string browsers() const { return root_ + "/browsers"; }
    std::string openers() const { return root_ + "/openers"; }

    void install(const std::string& folder, const std::string& name, StandIn kind) const {
        if (kind == StandIn::failsToStart) {
            writeFile(folder + "/" + name, "#!/nonexistent/interpreter\n", 0755);
            return;
        }
        // Written under a temporary name and renamed, so a record is read whole or not at all.
        std::string script = "#!/bin/sh\nPATH=/usr/bin:/bin\nout=" + records() + "/$$\n";
        script += "{ printf '%s\\n' " + name + " \"$$\" \"$PPID\"; ";
        script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$out.part\"\n";
        script += "mv \"$out.part\" \"$out.launch\"\n";
        if (kind == StandIn::lingering) {
            script += "exec sleep 30\n";
        }
        writeFile(folder + "/" + name, script, kind == StandIn::notExecutable ? 0644 : 0755);
    }

    // The starts recorded so far, in no particular order.
    std::vector<Launch> launches() const {
        std::vector<Launch> found;
        for (const auto& entry : std::filesystem::directory_iterator(records())) {
            if (entry.path().extension() != ".launch") {
                continue;
            }
            std::ifstream in(entry.path());
            Launch launch;
            std::string pid;
            std::string parent;
            std::getline(in, launch.program);
            std::getline(in, pid);
            std::getline(in, parent);
            launch.pid = std::atoi(pid.c_str());
            launch.parent = std::atoi(parent.c_str());
            for (std::string line; std::getline(in, line);) {
                launch.arguments.push_back(line);
            }
            found.push_back(launch);
        }
        return found;
    }

    // Waits (at most 10 s) until count starts have been recorded and returns them all.
    std::vector<Launch> waitFor(std::size_t count) const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (launches().size() < count && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return launches();
    }

    // Waits (at most 10 s) until no stand-in runs any more, then returns every start recorded.
    // The library returns only once the program is being executed, so a start it made is
    // running or recorded by then.
    std::vector<Launch> settle() const {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (anyRunning() && std::chrono::steady_clock::now() < limit) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_FALSE(anyRunning()) << "a stand-in is still running";
        return launches();
    }

private:
    std::string records() const { return root_ + "/records"; }
    std::string badge() const { return root_ + "/badge"; }

    // The file's bytes as far as they can be read; a process may end while it is read.
    static std::string readAll(const std::string& path) {
        std::string text;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return text;
        }
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return text;
    }

    bool holdsBadge(const std::string& process) const {
        std::error_code error;
        for (std::filesystem::directory_iterator fd(process + "/fd", error), end;
             !error && fd != end; fd.increment(error)) {
            if (std::filesystem::read_symlink(fd->path(), error) == badge()) {
                return true;
            }
        }
        return false;
    }

    // Whether some other process holds the badge or names the stand-ins' folder in its command
    // line (the latter for a library that closes inherited descriptors).
    bool anyRunning() const {
        const std::string self = std::to_string(::getpid());
        std::error_code error;
        for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string pid = entry->path().filename();
            if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            const std::string process = "/proc/" + pid;
            if (holdsBadge(process) ||
                readAll(process + "/cmdline").find(root_ + "/") != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    std::string root_;
    int badge_ = -1;
};

// One private X server of 1024 x 768 for the whole test program, started on first use; not
// available when Xvfb is not installed or does not come up.
class VirtualScreen {
public:
    static constexpr int kWidth = 1024;
    static constexpr int kHeight = 768;

    static const VirtualScreen& shared() {
        static const VirtualScreen screen;
        return screen;
    }

    bool available() const { return server_ != nullptr; }
    // ":<number>", for DISPLAY.
    const std::string& display() const { return server_->display(); }

private:
    VirtualScreen() {
        try {
            server_ = std::make_unique<XvfbServer>(kWidth, kHeight);
        } catch (const std::exception&) {
            server_.reset();
        }
    }

    std::unique_ptr<XvfbServer> server_;
};

// What every browser test starts from: the recording browser "chromium" and opener "xdg-open"
// first on PATH (and nothing else there), a cache folder of the test's own, and no display.
class BrowserEnvironment {
public:
    BrowserEnvironment()
        : root_("fenwix-browser"),
          standIns_(root_.path()),
          path_("PATH", standIns_.browsers() + ":" + standIns_.openers()),
          cache_("XDG_CACHE_HOME", root_.path() + "/cache"),
          display_("DISPLAY", std::nullopt) {
        standIns_.install(standIns_.browsers(), "chromium", StandIn::recording);
        standIns_.install(standIns_.openers(), "xdg-open", StandIn::recording);
    }

    const std::string& root() const { return root_.path(); }
    const StandIns& standIns() const { return standIns_; }
    ScopedEnv& path() { return path_; }
    ScopedEnv& display() { return display_; }

    // The arguments every browser start ends with.
    std::vector<std::string> profileArguments() const {
        return {"--user-data-dir=" + root_.path() + "/cache/orvak/browser", "--no-first-run"};
    }

    // Points DISPLAY at the shared virtual screen; false when there is none.
    bool useVirtualScreen() {
        const VirtualScreen& screen = VirtualScreen::shared();
        if (screen.available()) {
            display_.set(screen.display());
        }
        return screen.available();
    }

private:
    TempFolder root_;
    StandIns standIns_;
    ScopedEnv path_;
    ScopedEnv cache_;
    ScopedEnv display_;
};

inline std::vector<std::string> concat(std::vector<std::string> head,
                                       const std::vector<std::string>& tail) {
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

}  // namespace fenwix_test

#endif
