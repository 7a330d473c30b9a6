// What the fenwix-reg tests share: each test runs the real tool as a child process on a store of
// its own in a fresh folder, and can also reach that store in-process to plant values the tool
// cannot write or to read back the exact bytes the tool stored.
#ifndef FENWIX_TESTS_TOOLS_REG_TOOL_POSIX_FIXTURE_H
#define FENWIX_TESTS_TOOLS_REG_TOOL_POSIX_FIXTURE_H

#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern char** environ;

namespace reg_tool_test {

using namespace platform;

// How one run of the tool ended.
struct Outcome {
    // The exit status; 128 + the signal when a signal ended it.
    int status = -1;
    std::string out;
    std::string err;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& outcome) {
    return os << "status " << outcome.status << "\n--- stdout ---\n"
              << outcome.out << "--- stderr ---\n"
              << outcome.err << "---";
}

inline std::string fileContents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::string& path, const std::string& contents) {
    std::ofstream(path, std::ios::binary) << contents;
}

// How many times part occurs in text.
inline int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

class RegToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The store waits for the disk at every change; a folder in memory keeps the tests'
        // many changes cheap. A folder named by TEST_TMPDIR is used as given.
        const bool inMemory =
            std::getenv("TEST_TMPDIR") == nullptr && ::access("/dev/shm", W_OK | X_OK) == 0;
        std::string pattern = (inMemory ? "/dev/shm/" : ::testing::TempDir()) + "fenwix-reg-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        store_ = path("registry.db");
    }

    void TearDown() override {
        dropConnection();
        std::filesystem::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs the tool with args, input on its standard input and FENWIX_REGISTRY naming store_.
    // The streams go through files, so no pipe can fill up and stall either side.
    Outcome run(const std::vector<std::string>& args, const std::string& input = "") const {
        writeFile(path("stdin"), input);
        std::vector<std::string> env;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            if (std::strncmp(*entry, "FENWIX_REGISTRY=", 16) != 0) {
                env.emplace_back(*entry);
            }
        }
        env.push_back("FENWIX_REGISTRY=" + store_);
        std::vector<std::string> argv{FENWIX_REG_PATH};
        argv.insert(argv.end(), args.begin(), args.end());

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, path("stdin").c_str(), O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, path("stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, path("stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr,
                                        pointers(argv).data(), pointers(env).data());
        posix_spawn_file_actions_destroy(&actions);
        Outcome outcome;
        if (spawned != 0) {
            ADD_FAILURE() << "cannot run " << argv[0] << ": " << std::strerror(spawned);
            return outcome;
        }
        int status = 0;
        if (::waitpid(child, &status, 0) != child) {
            ADD_FAILURE() << "lost the child " << child;
            return outcome;
        }
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        outcome.out = fileContents(path("stdout"));
        outcome.err = fileContents(path("stderr"));
        return outcome;
    }

    // The whole store as the tool exports it (the reference for "nothing changed").
    std::string exportAll() const {
        const Outcome outcome = run({"export"});
        EXPECT_EQ(0, outcome.status) << outcome;
        return outcome.out;
    }

    Outcome importText(const std::string& text) const { return run({"import", "-"}, text); }

    // Writes a value with exactly these bytes straight into the store, creating its key.
    void plant(const std::string& key, const std::string& name, DWORD type,
               const std::string& data) {
        useStore();
        KeyHandle handle;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), handle.out()));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(handle.get(), name.c_str(), 0, type,
                                                reinterpret_cast<const BYTE*>(data.data()),
                                                static_cast<DWORD>(data.size())))
            << key << " " << name;
    }

    void plantKey(const std::string& key) {
        useStore();
        KeyHandle handle;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, key.c_str(), handle.out()));
    }

    // The value's type and bytes as the store holds them; false when it cannot be read.
    bool readBack(const std::string& key, const std::string& name, DWORD* type, std::string* data) {
        useStore();
        KeyHandle handle;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, handle.out()) !=
            ERROR_SUCCESS) {
            return false;
        }
        DWORD size = 0;
        if (RegQueryValueExA(handle.get(), name.c_str(), nullptr, type, nullptr, &size) !=
            ERROR_SUCCESS) {
            return false;
        }
        data->assign(size, '\0');
        return RegQueryValueExA(handle.get(), name.c_str(), nullptr, type,
                                reinterpret_cast<BYTE*>(data->data()), &size) == ERROR_SUCCESS;
    }

    // Lets go of this process's connection to the store (before the tool runs, and before the
    // folder goes) by selecting a read-only store that has no file.
    void dropConnection() { selectRegistry({path("none.db"), false, ""}); }

    std::string dir_;
    std::string store_;

private:
    void useStore() { selectRegistry({store_, true, ""}); }

    static std::vector<char*> pointers(std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& s : strings) {
            result.push_back(s.data());
        }
        result.push_back(nullptr);
        return result;
    }
};

}  // namespace reg_tool_test

#endif
