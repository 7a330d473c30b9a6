// Deleting a folder with everything in it: the whole tree goes, what its links name stays.
#include "platform/FolderTree.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace folder_tree_test {
namespace {

namespace fs = std::filesystem;
using platform::removeDirectoryTree;
using scratch::writeFile;
using Tree = std::vector<std::string>;

// Each test builds its tree below dir_ and then compares the full listing, so an entry left behind
// shows as clearly as one deleted too many.
class FolderTreeTest : public scratch::ScratchFolder {
protected:
    // Every entry below the scratch folder, sorted, with '/' after folders; links are not followed.
    Tree tree() const {
        Tree out;
        for (const auto& entry : fs::recursive_directory_iterator(dir_)) {
            std::string name = fs::relative(entry.path(), dir_).generic_string();
            // is_directory() follows links, so a link to a folder would pass for one; the second
            // check keeps it in the list without the '/'.
            if (entry.is_directory() && !entry.is_symlink()) {
                name += '/';
            }
            out.push_back(name);
        }
        // The iterator visits entries in no specified order, so only a sorted list can be
        // compared.
        std::sort(out.begin(), out.end());
        return out;
    }

    // Makes the parents first, since opening a file for writing creates no folders: "7/img/a.gif"
    // needs both 7 and 7/img.
    void writeTreeFile(const std::string& name, const std::string& bytes) {
        fs::create_directories(fs::path(path(name)).parent_path());
        writeFile(path(name), bytes);
    }
};

TEST_F(FolderTreeTest, DeletesTheTreeButNotWhatItsLinksName) {
    writeTreeFile("outside/keep.txt", "keep");
    writeTreeFile("7/index.html", "page");
    writeTreeFile("7/img/a.gif", "a");
    writeTreeFile("7/img/deep/deeper/b.bin", "b");
    fs::create_directories(path("7/img/empty"));
    // One link names a folder and one a file, since a deletion that followed either would reach
    // into outside/.
    if (!scratch::makeLink(path("outside"), path("7/img/folder-link"), true) ||
        !scratch::makeLink(path("outside/keep.txt"), path("7/file-link"), false)) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }

    removeDirectoryTree(path("7"));
    EXPECT_EQ((Tree{"outside/", "outside/keep.txt"}), tree());
}

TEST_F(FolderTreeTest, DeletesAnEmptyFolder) {
    fs::create_directories(path("7"));

    removeDirectoryTree(path("7"));
    EXPECT_EQ(Tree{}, tree());
}

TEST_F(FolderTreeTest, OfAMissingFolderChangesNothing) {
    // A neighbour gives the listing something to lose.
    writeTreeFile("8/index.html", "page");

    removeDirectoryTree(path("7"));
    EXPECT_EQ((Tree{"8/", "8/index.html"}), tree());
}

}  // namespace
}  // namespace folder_tree_test
