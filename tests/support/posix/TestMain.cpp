// The main of every test program: a test program never uses the machine's store or the user's
// overlay, also when run by hand. A process started without FENWIX_REGISTRY starts itself again
// with the variable naming a store in a fresh folder of its own, and removes the folder when its
// tests end.
//
// libfenwix.so opens its store from its load-time entry, before main and before this program's
// own static constructors, so the variable must be in the environment the process starts with.
// Only an executable's preinit functions run ahead of every shared object's initialisation, but
// the C library sets the environment up again after them: a variable set there would be lost,
// and the process is started afresh with it instead.
//
// Children inherit the store: a re-executed death test or a spawned helper uses the same folder
// and does not remove it; tests that want another store set their own.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

constexpr char kStoreVariable[] = "FENWIX_REGISTRY=";
// Names the folder the process started afresh made for its store; only that process removes it.
constexpr char kFolderVariable[] = "FENWIX_TESTS_STORE_FOLDER";

bool named(char** environment) {
    for (char** entry = environment; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, kStoreVariable, sizeof kStoreVariable - 1) == 0 &&
            (*entry)[sizeof kStoreVariable - 1] != '\0') {
            return true;
        }
    }
    return false;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "fenwix tests: %s\n", what);
    std::_Exit(1);
}

// Runs before the constructors of this program and of every library it loads, with getenv not
// yet working: it relies on nothing but the C library and the environment it is handed.
void chooseStore(int, char** argv, char** environment) {
    if (named(environment)) {
        return;
    }
    const char* base = "/tmp";
    for (char** entry = environment; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, "TMPDIR=/", 8) == 0) {
            base = *entry + 7;
        }
    }
    static char folder[PATH_MAX];
    const int length = std::snprintf(folder, sizeof folder, "%s/fenwix-tests-XXXXXX", base);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof folder ||
        ::mkdtemp(folder) == nullptr) {
        fail("no folder of their own for the store below TMPDIR");
    }
    static char store[sizeof kStoreVariable + sizeof folder + sizeof "/registry.db"];
    std::snprintf(store, sizeof store, "%s%s/registry.db", kStoreVariable, folder);
    static char owner[sizeof kFolderVariable + 1 + sizeof folder];
    std::snprintf(owner, sizeof owner, "%s=%s", kFolderVariable, folder);

    std::size_t count = 0;
    while (environment[count] != nullptr) {
        ++count;
    }
    auto** extended = static_cast<char**>(std::malloc((count + 3) * sizeof(char*)));
    if (extended == nullptr) {
        fail("no memory to start again with a store of their own");
    }
    extended[0] = store;
    extended[1] = owner;
    std::memcpy(extended + 2, environment, (count + 1) * sizeof(char*));
    ::execve("/proc/self/exe", argv, extended);
    ::rmdir(folder);
    fail("cannot start again with a store of their own");
}

__attribute__((section(".preinit_array"),
               used)) void (*const chooseStoreEarly)(int, char**, char**) = chooseStore;

// The folder to remove at the end: the one this process was started with for its store, and
// only when the store still lies in it. Children are not told.
std::string takeOwnFolder() {
    const char* folder = std::getenv(kFolderVariable);
    const char* store = std::getenv("FENWIX_REGISTRY");
    std::string own;
    if (folder != nullptr && store != nullptr && std::string(folder) + "/registry.db" == store) {
        own = folder;
    }
    ::unsetenv(kFolderVariable);
    return own;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string ownFolder = takeOwnFolder();
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (!ownFolder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(ownFolder, ignored);
    }
    return result;
}
