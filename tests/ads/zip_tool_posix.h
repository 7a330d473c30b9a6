// Archives made by the real zip tool, a Linux program.
#ifndef FENWIX_TESTS_ADS_ZIP_TOOL_POSIX_H
#define FENWIX_TESTS_ADS_ZIP_TOOL_POSIX_H

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace fenwix_test {

// Runs the real zip tool in folder with these arguments; its exit status (0 on success).
inline int runZip(const std::string& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"zip", "-q"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, "zip", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace fenwix_test

#endif
