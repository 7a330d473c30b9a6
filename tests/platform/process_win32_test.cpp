// Starting programs on Windows: every argument arrives as it was given, whatever quotes,
// backslashes and spaces it holds.
#include "platform/Process.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace process_win32_test {
namespace {

using ProcessWin32 = scratch::ScratchFolder;

// The argument writer, built beside this program.
std::string writer() {
    char self[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, self, sizeof self);
    return (std::filesystem::path(std::string(self, length)).parent_path() / FENWIX_ARGV_WRITER)
        .string();
}

// What the argument writer wrote, read back in its own format; waits for the file at most
// a few seconds, since the program is not waited for.
std::vector<std::string> writtenArguments(const std::string& file) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const std::string text = scratch::readFile(file);
    std::vector<std::string> arguments;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t colon = text.find(':', at);
        if (colon == std::string::npos) {
            break;
        }
        const std::size_t length = std::strtoul(text.substr(at, colon - at).c_str(), nullptr, 10);
        arguments.push_back(text.substr(colon + 1, length));
        at = colon + 1 + length + 1;
    }
    return arguments;
}

TEST_F(ProcessWin32, EveryArgumentArrivesUnchanged) {
    const std::vector<std::string> given = {
        "plain",
        "with space",
        "",
        "quote\"inside",
        "\"quoted\"",
        "trailing backslash\\",
        "trailing\\",
        "backslashes\\\\\"then quote",
        "\\\\server\\share\\",
        "C:\\Program Files\\",
        "tab\there",
        "x\" --injected \"y",
        "ends with space ",
        "https://example.com/?a=1&b=\"2\"",
    };
    const std::string file = path("arguments.txt");
    std::vector<std::string> arguments = {writer(), file};
    arguments.insert(arguments.end(), given.begin(), given.end());
    ASSERT_TRUE(platform::startDetached(writer(), arguments));
    EXPECT_EQ(given, writtenArguments(file));
}

TEST_F(ProcessWin32, WhatCannotStartIsReported) {
    EXPECT_FALSE(platform::startDetached(path("missing.exe"), {path("missing.exe")}));
    EXPECT_FALSE(platform::startDetached(writer(), {}));
    // A program's own name cannot hold a quote: its parser would read on past it.
    EXPECT_FALSE(platform::startDetached(writer(), {"writer\" x", path("never.txt")}));
}

TEST(ProcessSearch, ProgramsAreFoundOnThePath) {
    const std::string found = platform::findProgram("cmd");
    EXPECT_TRUE(std::filesystem::path(found).is_absolute()) << found;
    EXPECT_EQ(".exe", std::filesystem::path(found).extension().string()) << found;
    EXPECT_EQ("", platform::findProgram("fenwix-no-such-program"));
}

TEST(ProcessSearch, TheProcessIdIsTheSystems) {
    EXPECT_EQ(::GetCurrentProcessId(), platform::GetCurrentProcessId());
}

}  // namespace
}  // namespace process_win32_test
