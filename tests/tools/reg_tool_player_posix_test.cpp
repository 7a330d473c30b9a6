// The machine store as a player meets it: installed by root in /var/games/orvak, the file mode
// 0644 in a folder only root may write. The player reads it (with the tool and through a game's
// record) and writes into an overlay of their own. Also a store on a full disk. Each runs in a
// child process with a mount namespace of its own, where a memory file system covers /var: the
// machine's /var is never touched. They need root, to mount and to become the player.
#include "fenwix.h"
#include "reg_tool_posix_fixture.h"
#include "tests/support/ChildChecks.h"

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace reg_tool_test {
namespace {

constexpr uid_t kPlayer = 65534;
constexpr const char* kMachineStore = "/var/games/orvak/registry.db";
constexpr const char* kPlayerHome = "/var/player";
constexpr const char* kOverlay = "/var/player/state/orvak/registry.db";
constexpr const char* kGame = "HKLM\\SOFTWARE\\Orvak\\games\\12";
// The copy of the tool that root and the player run: the player may not reach the build's own
// when the project lies in a folder that only its owner may enter.
constexpr const char* kTool = "/var/tool/fenwix-reg";

// Runs the tool as the process is now (root or player), with extra variables of the form
// NAME=value that win over the process's own; its streams go through files in the player's home.
Outcome tool(const std::vector<std::string>& args, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> env(extra);
    for (char** entry = environ; *entry != nullptr; ++entry) {
        env.emplace_back(*entry);
    }
    std::vector<std::string> argv{kTool};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string out = std::string(kPlayerHome) + "/out";
    const std::string err = std::string(kPlayerHome) + "/err";
    // Made afresh by whoever runs the tool now.
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const auto pointers = [](std::vector<std::string>& strings) {
        std::vector<char*> result;
        for (std::string& s : strings) {
            result.push_back(s.data());
        }
        result.push_back(nullptr);
        return result;
    };
    pid_t child = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&child, argv[0].c_str(), &actions, nullptr,
                                    pointers(argv).data(), pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || ::waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "cannot run " << argv[0];
        return outcome;
    }
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = fileContents(out);
    outcome.err = fileContents(err);
    return outcome;
}

// Switches between root and the player. The saved user stays root, so that the scenario can
// come back; the tool started meanwhile is the player through and through. A change of user
// makes a process undumpable, and the leak check of sanitizer builds needs it dumpable.
void becomePlayer() {
    ASSERT_EQ(0, ::setgroups(0, nullptr));
    ASSERT_EQ(0, ::setresgid(kPlayer, kPlayer, 0));
    ASSERT_EQ(0, ::setresuid(kPlayer, kPlayer, 0));
    ASSERT_EQ(0, ::prctl(PR_SET_DUMPABLE, 1));
}

void becomeRoot() {
    ASSERT_EQ(0, ::setresuid(0, 0, 0));
    ASSERT_EQ(0, ::setresgid(0, 0, 0));
    ASSERT_EQ(0, ::prctl(PR_SET_DUMPABLE, 1));
}

// /var as a fresh memory file system that only this process and its children see, with a copy of
// the tool in it.
void privateVar() {
    ASSERT_EQ(0, ::unshare(CLONE_NEWNS));
    ASSERT_EQ(0, ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr));
    ASSERT_EQ(0, ::mount("tmpfs", "/var", "tmpfs", 0, "mode=0755"));
    ASSERT_EQ(0, ::mkdir("/var/games", 0755));
    ASSERT_EQ(0, ::mkdir(kPlayerHome, 0755));
    ASSERT_EQ(0, ::chown(kPlayerHome, kPlayer, kPlayer));
    // The tool links the library statically and needs nothing else beyond the system's own.
    ASSERT_EQ(0, ::mkdir("/var/tool", 0755));
    std::error_code copied;
    ASSERT_TRUE(std::filesystem::copy_file(FENWIX_REG_PATH, kTool, copied)) << copied.message();
    ASSERT_EQ(0, ::chmod(kTool, 0755));
}

void sqliteExec(const char* file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(file, &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void playerScenario() {
    ASSERT_NO_FATAL_FAILURE(privateVar());
    ::umask(022);
    ::unsetenv("FENWIX_REGISTRY");
    ::setenv("HOME", kPlayerHome, 1);
    ::setenv("XDG_STATE_HOME", "/var/player/state", 1);

    // The installer, as root, writes the machine store where the library looks by default.
    ASSERT_EQ(0, tool({"set", kGame, "version", "--sz", "1.4"}).status);
    ASSERT_EQ(0, tool({"set", kGame, "gamesetid", "--dword", "3"}).status);
    ASSERT_EQ(0, ::chmod(kMachineStore, 0644));
    struct stat st;
    ASSERT_EQ(0, ::stat("/var/games/orvak", &st));
    ASSERT_EQ(0u, st.st_uid);
    ASSERT_EQ(0, st.st_mode & 022);

    ASSERT_NO_FATAL_FAILURE(becomePlayer());
    const Outcome read = tool({"get", kGame, "version"});
    EXPECT_EQ(0, read.status) << read;
    EXPECT_EQ("1.4\n", read.out);

    // A game's record and score list through the library.
    platform::selectRegistry(platform::defaultRegistryLayout());
    {
        orvak::fenwix::GameRegistryInfo record(12);
        record.readFromRegistry();
        EXPECT_EQ("1.4", record.getVersion());
        EXPECT_EQ(3, record.getGameSetID());
        orvak::fenwix::TopList list(12, 1);
        list.create(3, false);
        list.addScore("Ann", 500, 1);
        list.writeToRegistry();
        orvak::fenwix::TopList stored(12, 1);
        ASSERT_EQ(3, stored.size());
        EXPECT_EQ("Ann", stored[0].name);
    }
    const Outcome changed = tool({"set", kGame, "version", "--sz", "2.0"});
    EXPECT_EQ(0, changed.status) << changed;
    EXPECT_EQ("2.0\n", tool({"get", kGame, "version"}).out);

    const Outcome refused = tool({"delete", kGame});
    EXPECT_EQ(2, refused.status) << refused;
    EXPECT_NE(std::string::npos,
              refused.err.find(std::string("the machine store ") + kMachineStore))
        << refused;
    const Outcome named = tool({"set", kGame, "version", "--sz", "3.0"},
                               {std::string("FENWIX_REGISTRY=") + kMachineStore});
    EXPECT_EQ(2, named.status) << named;
    EXPECT_NE(std::string::npos, named.err.find("this user may not write it")) << named;

    // Everything the player wrote is in the overlay; the machine store is as installed.
    const std::string overlay = std::string("FENWIX_REGISTRY=") + kOverlay;
    EXPECT_EQ("2.0\n", tool({"get", kGame, "version"}, {overlay}).out);
    EXPECT_EQ("Ann\n",
              tool({"get", std::string(kGame) + "\\toplists\\1\\1", "name"}, {overlay}).out);
    const std::string machine = std::string("FENWIX_REGISTRY=") + kMachineStore;
    EXPECT_EQ("1.4\n", tool({"get", kGame, "version"}, {machine}).out);
    EXPECT_EQ(1, tool({"list", std::string(kGame) + "\\toplists"}, {machine}).status);

    // A machine store that an earlier build left in write-ahead-log mode: the player is told
    // why it cannot be read, until root opens it.
    ASSERT_NO_FATAL_FAILURE(becomeRoot());
    ASSERT_NO_FATAL_FAILURE(sqliteExec(kMachineStore, "PRAGMA journal_mode=WAL"));
    ASSERT_NO_FATAL_FAILURE(becomePlayer());
    const Outcome wal = tool({"get", kGame, "version"});
    EXPECT_EQ(2, wal.status) << wal;
    EXPECT_NE(std::string::npos, wal.err.find(std::string("cannot read the store ") +
                                              kMachineStore + ": it is in write-ahead-log mode"))
        << wal;
    ASSERT_NO_FATAL_FAILURE(becomeRoot());
    EXPECT_EQ(0, tool({"list", kGame}).status);
    ASSERT_NO_FATAL_FAILURE(becomePlayer());
    EXPECT_EQ("2.0\n", tool({"get", kGame, "version"}).out);

    // A machine store the player may not read at all.
    ASSERT_NO_FATAL_FAILURE(becomeRoot());
    ASSERT_EQ(0, ::chmod(kMachineStore, 0600));
    ASSERT_NO_FATAL_FAILURE(becomePlayer());
    const Outcome unreadable = tool({"get", kGame, "version"});
    EXPECT_EQ(2, unreadable.status) << unreadable;
    EXPECT_NE(std::string::npos, unreadable.err.find(std::string("cannot read the store ") +
                                                     kMachineStore + ": Permission denied"))
        << unreadable;
    ASSERT_NO_FATAL_FAILURE(becomeRoot());
}

// Whether this process may make a mount namespace of its own and mount in it.
bool mountNamespaces() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(::unshare(CLONE_NEWNS) == 0 &&
                        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                    ? 0
                    : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A store on a disk with no room left for the change.
void fullDiskScenario() {
    ASSERT_NO_FATAL_FAILURE(privateVar());
    ASSERT_EQ(0, ::mkdir("/var/full", 0755));
    ASSERT_EQ(0, ::mount("tmpfs", "/var/full", "tmpfs", 0, "size=64k"));
    const std::string store = "FENWIX_REGISTRY=/var/full/registry.db";
    ASSERT_EQ(0, tool({"set", kGame, "version", "--sz", "1.4"}, {store}).status);

    const Outcome full = tool({"set", kGame, "title", "--sz", std::string(100000, 't')}, {store});
    EXPECT_EQ(2, full.status) << full;
    EXPECT_NE(std::string::npos,
              full.err.find("the disk holding the store /var/full/registry.db is full"))
        << full;
    EXPECT_EQ("1.4\n", tool({"get", kGame, "version"}, {store}).out);
}

// Runs scenario as root in a child with /var of its own, or says why it cannot.
void inPrivateVar(void (*scenario)()) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to mount a /var of its own and to become a player";
    }
    if (!mountNamespaces()) {
        GTEST_SKIP() << "cannot make a mount namespace here (unshare or mount refused)";
    }
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(fenwix_test::runChecksAndExit(scenario), ::testing::ExitedWithCode(0), "");
}

TEST(RegToolPlayer, ReadsTheMachineStoreAndWritesAnOverlay) {
    inPrivateVar(playerScenario);
}

TEST(RegToolFullDisk, SaysTheDiskIsFullAndKeepsTheStore) {
    inPrivateVar(fullDiskScenario);
}

}  // namespace
}  // namespace reg_tool_test
