// Folders held by handle: every name is looked up in the folder itself and never through a
// symbolic link, whatever the operation.
#include "platform/Folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace folder_test {
namespace {

namespace fs = std::filesystem;
using platform::Folder;
using scratch::isLink;
using scratch::readFile;
using scratch::writeFile;

// A folder "inside" with links "dirlink" (to the folder "outside") and "filelink" (to the
// file outside/kept.txt), both beside it, where the system makes links.
class FolderTest : public scratch::ScratchFolder {
protected:
    // The link targets are made before the links, and inside_ is opened last. links_ is true only
    // when both links were made, so the tests that depend on it can count on having the two.
    void SetUp() override {
        ScratchFolder::SetUp();
        fs::create_directories(path("inside"));
        fs::create_directories(path("outside/sub"));
        writeFile(path("outside/kept.txt"), "kept");
        links_ = scratch::makeLink(path("outside"), path("inside/dirlink"), true) &&
                 scratch::makeLink(path("outside/kept.txt"), path("inside/filelink"), false);
        inside_ = Folder::open(path("inside"));
        ASSERT_TRUE(inside_.valid());
    }
    void TearDown() override {
        // Gives up the folder's handle before the base class tears down, as Windows keeps a
        // removed folder until its last handle is closed.
        inside_ = Folder();
        ScratchFolder::TearDown();
    }

    // Looks at the two things an operation that followed a link could damage: the file behind
    // "filelink" and the contents of the folder behind "dirlink".
    void expectOutsideUntouched() const {
        EXPECT_EQ("kept", readFile(path("outside/kept.txt")));
        EXPECT_TRUE(fs::is_directory(path("outside/sub")));
    }

    bool links_ = false;
    Folder inside_;
};

// The operation is a plain function pointer, so the lambdas in the rows cannot capture anything;
// they get the folder and the link's name as arguments.
struct ThroughLink {
    const char* label;
    const char* name;
    bool (*operation)(const Folder& folder, const char* name);
    // Whether the operation succeeds: on the link itself, never on what it points to.
    bool succeeds;
    // Whether the link is still there afterwards.
    bool linkStays;
};

void PrintTo(const ThroughLink& c, std::ostream* out) {
    *out << c.label;
}

// Adds the parameter to the existing fixture, so these tests share the links and the handle with
// the plain FolderTest ones.
class FolderThroughLink : public FolderTest, public ::testing::WithParamInterface<ThroughLink> {};

TEST_P(FolderThroughLink, NeverReachesWhatTheLinkNames) {
    if (!links_) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    const ThroughLink& c = GetParam();
    // The result alone is not enough: a removal that reached the target could also return true.
    // The state of the link and of the outside folder tells the two apart.
    EXPECT_EQ(c.succeeds, c.operation(inside_, c.name));
    EXPECT_EQ(c.linkStays, isLink(path(std::string("inside/") + c.name)));
    expectOutsideUntouched();
}

// Opening, reading and creating are refused and leave the link in place. Deleting and removing
// succeed, because they take away the link itself. removeFolder does so even for a link to a file,
// although it refuses a regular file.
INSTANTIATE_TEST_SUITE_P(
    Operations, FolderThroughLink,
    ::testing::Values(
        ThroughLink{"OpenFolderLink", "dirlink",
                    [](const Folder& f, const char* n) { return f.openFolder(n).valid(); }, false,
                    true},
        ThroughLink{"CreateFileOverFileLink", "filelink",
                    [](const Folder& f, const char* n) {
                        const platform::HANDLE file = f.createFile(n);
                        if (file == platform::kInvalidHandle) {
                            return false;
                        }
                        // Reached only when a file was created in spite of the link; closing it
                        // keeps a failing row from leaving a handle open.
                        platform::CloseHandle(file);
                        return true;
                    },
                    false, true},
        ThroughLink{"OpenFileLink", "filelink",
                    [](const Folder& f, const char* n) {
                        const platform::HANDLE file = f.openFile(n);
                        if (file == platform::kInvalidHandle) {
                            return false;
                        }
                        platform::CloseHandle(file);
                        return true;
                    },
                    false, true},
        ThroughLink{"CanReadFileLink", "filelink",
                    [](const Folder& f, const char* n) { return f.canRead(n); }, false, true},
        ThroughLink{"CreateFolderOverLink", "dirlink",
                    [](const Folder& f, const char* n) { return f.createFolder(n); }, false, true},
        ThroughLink{"DeleteFileLink", "filelink",
                    [](const Folder& f, const char* n) { return f.deleteFile(n); }, true, false},
        ThroughLink{"RemoveFolderLink", "dirlink",
                    [](const Folder& f, const char* n) { return f.removeFolder(n); }, true, false},
        ThroughLink{"RemoveFileLinkAsFolder", "filelink",
                    [](const Folder& f, const char* n) { return f.removeFolder(n); }, true, false}),
    [](const ::testing::TestParamInfo<ThroughLink>& info) { return info.param.label; });

TEST_F(FolderTest, ListingShowsLinksAsFiles) {
    // "deeper" is missing from the expected entries, which shows that the listing stops at the
    // folder's own level.
    fs::create_directories(path("inside/real/deeper"));
    writeFile(path("inside/file.txt"), "x");
    std::vector<std::pair<std::string, bool>> listed;
    for (const Folder::Entry& entry : inside_.list()) {
        listed.emplace_back(entry.name, entry.folder);
    }
    // Sorted so that the order in which the system lists entries does not matter. The expected
    // lists are written in that order, where "file.txt" comes before "filelink" because a dot
    // sorts before a letter.
    std::sort(listed.begin(), listed.end());
    std::vector<std::pair<std::string, bool>> expected = {{"file.txt", false}, {"real", true}};
    if (links_) {
        // "dirlink" is expected as no folder although it points to one, so code that descends into
        // listed folders does not go through it.
        expected = {{"dirlink", false}, {"file.txt", false}, {"filelink", false}, {"real", true}};
    }
    EXPECT_EQ(expected, listed);
}

TEST_F(FolderTest, FilesAndFoldersAreMadeReadAndRemovedByName) {
    ASSERT_TRUE(inside_.createFolder("7"));
    EXPECT_FALSE(inside_.createFolder("7"));
    Folder seven = inside_.openFolder("7");
    ASSERT_TRUE(seven.valid());
    const platform::HANDLE file = seven.createFile("index.html");
    ASSERT_NE(platform::kInvalidHandle, file);
    platform::DWORD written = 0;
    ASSERT_TRUE(platform::WriteFile(file, "<html>", 6, &written, nullptr));
    platform::CloseHandle(file);
    EXPECT_EQ("<html>", readFile(path("inside/7/index.html")));

    EXPECT_TRUE(seven.canRead("index.html"));
    EXPECT_FALSE(seven.canRead("missing.html"));
    // "7" exists but is a folder; the next checks likewise use a name of the wrong kind or a
    // missing one, and each has to fail without changing anything.
    EXPECT_FALSE(inside_.canRead("7"));
    EXPECT_FALSE(inside_.openFolder("missing").valid());
    EXPECT_FALSE(seven.openFolder("index.html").valid());
    EXPECT_EQ(platform::kInvalidHandle, inside_.createFile("7"));

    EXPECT_FALSE(inside_.deleteFile("7"));
    // Refused because index.html is still inside; the same call succeeds at the end, when the file
    // is gone and the handle released.
    EXPECT_FALSE(inside_.removeFolder("7"));
    EXPECT_FALSE(seven.removeFolder("index.html"));
    EXPECT_TRUE(seven.deleteFile("index.html"));
    EXPECT_FALSE(seven.deleteFile("index.html"));
    // Windows removes a folder when the last handle to it closes.
    seven = Folder();
    EXPECT_TRUE(inside_.removeFolder("7"));
    EXPECT_FALSE(fs::exists(path("inside/7")));
}

TEST_F(FolderTest, MoveReplacesNothing) {
    fs::create_directories(path("inside/a"));
    fs::create_directories(path("inside/empty"));
    writeFile(path("inside/a/page"), "a");

    // Even an empty folder counts as a target that exists. A plain POSIX rename would replace it,
    // so move cannot rely on that alone.
    EXPECT_EQ(Folder::Move::targetExists, inside_.move("a", inside_, "empty"));
    if (links_) {
        EXPECT_EQ(Folder::Move::targetExists, inside_.move("a", inside_, "dirlink"));
        EXPECT_TRUE(isLink(path("inside/dirlink")));
    }
    EXPECT_EQ(Folder::Move::failed, inside_.move("missing", inside_, "b"));
    // Succeeds only if the refused moves above left "a" under its own name with its page inside.
    EXPECT_EQ(Folder::Move::moved, inside_.move("a", inside_, "b"));
    EXPECT_EQ("a", readFile(path("inside/b/page")));
    expectOutsideUntouched();
}

// The lock belongs to the handle and not to the process: two handles to one folder, opened by the
// same program, still exclude each other. Leaving the block closes both, after which a new handle
// gets the lock without any explicit unlock.
TEST_F(FolderTest, LockIsExclusiveBetweenHandlesAndEndsWithItsHandle) {
    fs::create_directories(path("inside/work"));
    {
        const Folder first = inside_.openFolder("work");
        const Folder second = inside_.openFolder("work");
        EXPECT_TRUE(first.tryLock());
        EXPECT_FALSE(second.tryLock());
    }
    EXPECT_TRUE(inside_.openFolder("work").tryLock());
}

// The comparison is by the folder's identity, not its name. After the rename a new folder stands
// under "work", so that name no longer matches the handle, while "gone" does.
TEST_F(FolderTest, HoldsTellsWhetherTheNameIsStillTheOpenedFolder) {
    fs::create_directories(path("inside/work"));
    const Folder work = inside_.openFolder("work");
    EXPECT_TRUE(inside_.holds("work", work));
    fs::rename(path("inside/work"), path("inside/gone"));
    fs::create_directories(path("inside/work"));
    EXPECT_FALSE(inside_.holds("work", work));
    EXPECT_TRUE(inside_.holds("gone", work));
}

}  // namespace
}  // namespace folder_test
