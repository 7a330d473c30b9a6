// What the tests of the shared library share: the machine store set up and read back with the
// store tool, as a game's installer does, and a fresh process for every outcome that depends on
// what the library read from the store when it was loaded.
//
// A test prepares its own store in the parent (beforeLoad), then runs its checks in a child that
// re-executes this program (inFreshProcess): the child's library loads that store afresh. The
// child runs the test from the start, so everything before inFreshProcess runs there too: the
// fixture knows it is the child and leaves the store as the parent prepared it, but a value
// computed there again (the current time) may differ from the parent's; read such values back
// from the store instead.
//
// Linux only: the store tool is the Linux store's.
#ifndef FENWIX_TESTS_API_FRESH_PROCESS_POSIX_H
#define FENWIX_TESTS_API_FRESH_PROCESS_POSIX_H

#include "tests/support/ChildChecks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace api_test {

constexpr std::int32_t kSecondsPerDay = 86400;

// Seconds since 1970, as the library stores times.
inline std::int32_t now() {
    return static_cast<std::int32_t>(std::time(nullptr));
}

// Pieces of a REGEDIT4 text.
inline std::string key(const std::string& pathBelowMachine) {
    return "[HKEY_LOCAL_MACHINE\\" + pathBelowMachine + "]\n";
}

inline std::string dword(const std::string& name, std::int32_t value) {
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<std::uint32_t>(value));
    return "\"" + name + "\"=dword:" + digits + "\n";
}

inline std::string text(const std::string& name, const std::string& value) {
    return "\"" + name + "\"=\"" + value + "\"\n";
}

inline std::string gameKey(int gameId) {
    return key("SOFTWARE\\Orvak\\games\\" + std::to_string(gameId));
}

// How one run of the store tool ended.
struct ToolRun {
    int status = -1;
    // Its standard output and error together.
    std::string output;
};

inline std::string quoted(const std::string& word) {
    std::string result = "'";
    for (char c : word) {
        result += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return result + "'";
}

// The machine store in one file, reached only through the store tool.
class Store {
public:
    Store() = default;
    explicit Store(std::string file) : file_(std::move(file)) {}

    const std::string& file() const { return file_; }

    // Runs the tool on this store with input on its standard input.
    ToolRun run(const std::vector<std::string>& args, const std::string& input = "") const {
        const std::string inputFile = file_ + ".input";
        std::ofstream(inputFile, std::ios::binary) << input;
        std::string command = "FENWIX_REGISTRY=" + quoted(file_) + " " + quoted(FENWIX_REG_PATH);
        for (const std::string& arg : args) {
            command += " " + quoted(arg);
        }
        command += " <" + quoted(inputFile) + " 2>&1";
        ToolRun result;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return result;
        }
        char buffer[256];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            result.output.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Applies the keys and values of a REGEDIT4 text (without its header line).
    void import(const std::string& body) const {
        const ToolRun run = this->run({"import", "-"}, "REGEDIT4\n\n" + body);
        EXPECT_EQ(0, run.status) << run.output << "while importing\n" << body;
    }

    // The value as the tool shows it (a REG_DWORD in unsigned decimal), or nothing when the key
    // or the value is missing.
    std::optional<std::string> value(const std::string& pathBelowMachine,
                                     const std::string& name) const {
        const ToolRun run = this->run({"get", "HKLM\\" + pathBelowMachine, name});
        if (run.status == 1) {
            return std::nullopt;
        }
        EXPECT_EQ(0, run.status) << run.output;
        std::string shown = run.output;
        if (!shown.empty() && shown.back() == '\n') {
            shown.pop_back();
        }
        return shown;
    }

    // A REG_DWORD value as the signed 32-bit number the library keeps.
    std::optional<std::int32_t> number(const std::string& pathBelowMachine,
                                       const std::string& name) const {
        const std::optional<std::string> shown = value(pathBelowMachine, name);
        if (!shown) {
            return std::nullopt;
        }
        return static_cast<std::int32_t>(std::stoul(*shown));
    }

    std::optional<std::int32_t> lastCheckDate(int gameId) const {
        return number("SOFTWARE\\Orvak\\games\\" + std::to_string(gameId), "lastcheckdate");
    }

private:
    std::string file_;
};

// In the re-executed child: the store its library loaded.
constexpr const char* kChildStoreVariable = "FENWIX_API_TEST_CHILD_STORE";

class FreshProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        if (const char* inherited = std::getenv(kChildStoreVariable)) {
            child_ = true;
            store_ = Store(inherited);
            return;
        }
        std::string pattern = ::testing::TempDir() + "fenwix-api-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        store_ = Store(dir_ + "/registry.db");
    }

    void TearDown() override {
        if (!child_ && !dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Puts body into the store before the library loads it; in the child, where the store
    // already holds it, nothing.
    void beforeLoad(const std::string& body) {
        if (!child_ && !body.empty()) {
            store_.import(body);
        }
    }

    // Runs checks in a new process whose library loads the store as prepared so far; their
    // failures fail this test and are shown with it.
    void inFreshProcess(const std::function<void()>& checks) {
        const char* previous = std::getenv("FENWIX_REGISTRY");
        const std::optional<std::string> saved =
            previous != nullptr ? std::optional<std::string>(previous) : std::nullopt;
        ::setenv("FENWIX_REGISTRY", store_.file().c_str(), 1);
        ::setenv(kChildStoreVariable, store_.file().c_str(), 1);
        EXPECT_EXIT(fenwix_test::runChecksAndExit(checks), ::testing::ExitedWithCode(0), "");
        ::unsetenv(kChildStoreVariable);
        if (saved) {
            ::setenv("FENWIX_REGISTRY", saved->c_str(), 1);
        } else {
            ::unsetenv("FENWIX_REGISTRY");
        }
    }

    Store store_;

private:
    bool child_ = false;
    std::string dir_;
};

// A game's string table: entries 0 to 34, alive as long as this object.
class GameTexts {
public:
    GameTexts() {
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            texts_[i] = "text " + std::to_string(i);
            pointers_[i] = texts_[i].data();
        }
    }

    char** get() { return pointers_.data(); }

private:
    std::array<std::string, 35> texts_;
    std::array<char*, 35> pointers_;
};

}  // namespace api_test

#endif
