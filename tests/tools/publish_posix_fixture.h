// What the fenwix-publish tests share: a fresh folder (with a store of its own, for the
// library's update check), a catalogue and ad folders written into it, and the real tool run on
// them as a child process.
#ifndef FENWIX_TESTS_TOOLS_PUBLISH_POSIX_FIXTURE_H
#define FENWIX_TESTS_TOOLS_PUBLISH_POSIX_FIXTURE_H

#include "tests/support/ServicesTest.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace publish_test {

struct Outcome {
    // The exit status; 128 + the signal when a signal ended it.
    int status = -1;
    std::string err;
    std::string out;
};

inline std::ostream& operator<<(std::ostream& os, const Outcome& outcome) {
    return os << "status " << outcome.status << ", stdout: " << outcome.out
              << ", stderr: " << outcome.err;
}

inline std::string fileContents(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& path, const std::string& contents) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << contents;
}

// Game set 2001 at 1.1 after 1.0 and 0.9, game set 3003 at 2.0; ad 11 (a page, its style and a
// picture in a subfolder) shown to 2001, ad 12 shown to both.
inline const char* const kCatalogue =
    "# a catalogue\n"
    "base http://127.0.0.1:PORT/\n"
    "\n"
    "gameset 2001\n"
    "  skinned 7 8\n"
    "  latest 1.1\n"
    "  note Faster targets.\n"
    "  note   Indented & <marked>.\n"
    "  released 1.0 0.9\n"
    "\n"
    "gameset 3003\n"
    "  latest 2.0\n"
    "\n"
    "ad 11\n"
    "  folder ads/eleven\n"
    "  advertises 3003 4004\n"
    "  shownto 2001\n"
    "\n"
    "ad 12\n"
    "  folder ads/twelve\n"
    "  advertises 2001\n"
    "  shownto 2001 3003\n";

class PublishTest : public fenwix_test::ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        writeFile(path("ads/eleven/index.html"), "<html>eleven</html>");
        writeFile(path("ads/eleven/ad.css"), "body { color: red; }");
        writeFile(path("ads/eleven/img/logo.gif"), std::string("GIF89a\0\1\2", 9));
        writeFile(path("ads/twelve/index.html"), "<html>twelve</html>");
    }

    std::filesystem::path path(const std::string& name) const {
        return std::filesystem::path(dir_) / name;
    }

    // Writes the catalogue with PORT in its base replaced, and publishes it into out.
    Outcome publish(const std::string& catalogue, const std::string& out = "out",
                    int port = 8080) const {
        std::string text = catalogue;
        if (const auto at = text.find("PORT"); at != std::string::npos) {
            text.replace(at, 4, std::to_string(port));
        }
        writeFile(path("catalogue.txt"), text);
        return run({path("catalogue.txt").string(), path(out).string()});
    }

    // Runs fenwix-publish with args.
    Outcome run(std::vector<std::string> args) const {
        return runProgram(FENWIX_PUBLISH_PATH, std::move(args));
    }

    // Runs program with args; its standard error goes through a file, so no pipe can fill, and
    // its standard output is kept in the file "stdout".
    Outcome runProgram(const std::string& program, std::vector<std::string> args) const {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> pointers;
        for (std::string& arg : argv) {
            pointers.push_back(arg.data());
        }
        pointers.push_back(nullptr);
        const std::string errors = path("stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = path("stdout").string();
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t child = 0;
        const int spawned =
            posix_spawn(&child, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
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
        outcome.err = fileContents(errors);
        outcome.out = fileContents(output);
        return outcome;
    }
};

}  // namespace publish_test

#endif
