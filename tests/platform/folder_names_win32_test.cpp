// A name that Windows would store under another name is refused, and nothing is made for it.
#include "platform/Folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace folder_names_test {
namespace {

using platform::Folder;

class FolderNames : public scratch::ScratchFolder {};

TEST_F(FolderNames, EndingInADotOrASpaceAreRefused) {
    const Folder folder = Folder::open(dir_);
    ASSERT_TRUE(folder.valid());
    for (const std::string name : {"dots...", "x.", "trailing ", ".."}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(folder.createFolder(name));
        EXPECT_EQ(platform::kInvalidHandle, folder.createFile(name));
    }
    EXPECT_TRUE(folder.list().empty());
    EXPECT_TRUE(folder.createFolder("dots...x"));
    EXPECT_TRUE(folder.createFolder(".hidden"));
}

}  // namespace
}  // namespace folder_names_test
