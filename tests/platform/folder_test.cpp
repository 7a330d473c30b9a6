// Folders held by handle: every name is looked up in the folder itself and never through a
// symbolic link, whatever the operation.
#include "platform/Folder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace folder_test {
namespace {

namespace fs = std::filesystem;
using platform::Folder;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A folder "inside" with links "dirlink" (to the folder "outside") and "filelink" (to the
// file outside/kept.txt), both beside it.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "fenwix-folder-XXXXXX").string();
        ASSERT_NE(nullptr, ::mkdtemp(pattern.data()));
        dir_ = pattern;
        fs::create_directories(dir_ + "/inside");
        fs::create_directories(dir_ + "/outside/sub");
        writeFile(dir_ + "/outside/kept.txt", "kept");
        fs::create_directory_symlink(dir_ + "/outside", dir_ + "/inside/dirlink");
        fs::create_symlink(dir_ + "/outside/kept.txt", dir_ + "/inside/filelink");
        inside_ = Folder::open(dir_ + "/inside");
        ASSERT_TRUE(inside_.valid());
    }
    void TearDown() override { fs::remove_all(dir_); }

    void expectOutsideUntouched() const {
        EXPECT_EQ("kept", readFile(dir_ + "/outside/kept.txt"));
        EXPECT_TRUE(fs::is_directory(dir_ + "/outside/sub"));
    }

    std::string dir_;
    Folder inside_;
};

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

class FolderThroughLink : public FolderTest, public ::testing::WithParamInterface<ThroughLink> {};

TEST_P(FolderThroughLink, NeverReachesWhatTheLinkNames) {
    const ThroughLink& c = GetParam();
    EXPECT_EQ(c.succeeds, c.operation(inside_, c.name));
    EXPECT_EQ(c.linkStays, fs::is_symlink(fs::symlink_status(dir_ + "/inside/" + c.name)));
    expectOutsideUntouched();
}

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
    fs::create_directories(dir_ + "/inside/real");
    writeFile(dir_ + "/inside/file.txt", "x");
    std::vector<std::pair<std::string, bool>> listed;
    for (const Folder::Entry& entry : inside_.list()) {
        listed.emplace_back(entry.name, entry.folder);
    }
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ((std::vector<std::pair<std::string, bool>>{
                  {"dirlink", false}, {"file.txt", false}, {"filelink", false}, {"real", true}}),
              listed);
}

TEST_F(FolderTest, MoveReplacesNothing) {
    fs::create_directories(dir_ + "/inside/a");
    fs::create_directories(dir_ + "/inside/empty");
    writeFile(dir_ + "/inside/a/page", "a");

    EXPECT_EQ(Folder::Move::targetExists, inside_.move("a", inside_, "empty"));
    EXPECT_EQ(Folder::Move::targetExists, inside_.move("a", inside_, "dirlink"));
    EXPECT_EQ(Folder::Move::failed, inside_.move("missing", inside_, "b"));
    EXPECT_EQ(Folder::Move::moved, inside_.move("a", inside_, "b"));
    EXPECT_EQ("a", readFile(dir_ + "/inside/b/page"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/inside/dirlink"));
    expectOutsideUntouched();
}

TEST_F(FolderTest, LockIsExclusiveBetweenHandlesAndEndsWithItsHandle) {
    fs::create_directories(dir_ + "/inside/work");
    {
        const Folder first = inside_.openFolder("work");
        const Folder second = inside_.openFolder("work");
        EXPECT_TRUE(first.tryLock());
        EXPECT_FALSE(second.tryLock());
    }
    EXPECT_TRUE(inside_.openFolder("work").tryLock());
}

TEST_F(FolderTest, HoldsTellsWhetherTheNameIsStillTheOpenedFolder) {
    fs::create_directories(dir_ + "/inside/work");
    const Folder work = inside_.openFolder("work");
    EXPECT_TRUE(inside_.holds("work", work));
    fs::rename(dir_ + "/inside/work", dir_ + "/inside/gone");
    fs::create_directories(dir_ + "/inside/work");
    EXPECT_FALSE(inside_.holds("work", work));
    EXPECT_TRUE(inside_.holds("gone", work));
}

}  // namespace
}  // namespace folder_test
