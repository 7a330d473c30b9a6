// The ad archives fenwix-publish writes: the same catalogue gives the same bytes, and the
// library's own unpacking gives back the ad's folder.
#include "ads/Archive.h"
#include "platform/Folder.h"
#include "tests/tools/publish_posix_fixture.h"

#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <map>
#include <string>

namespace publish_test {
namespace {

namespace fs = std::filesystem;

// Every file below folder by its path there, with its bytes; a folder as its path and "/".
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).generic_string();
        files[entry.is_directory() ? name + "/" : name] =
            entry.is_directory() ? "" : fileContents(entry.path());
    }
    return files;
}

// Two publications, with the ads' files touched and their modes changed in between, give the
// same site byte for byte.
TEST_F(PublishTest, SameCatalogueGivesTheSameBytes) {
    ASSERT_EQ(0, publish(kCatalogue, "first").status);
    for (const auto& entry : fs::recursive_directory_iterator(path("ads"))) {
        ASSERT_EQ(0, ::utime(entry.path().c_str(), nullptr));
        fs::permissions(entry.path(), fs::perms::group_write, fs::perm_options::add);
    }
    // A folder made after the files, so that a listing in the file system's order would differ.
    writeFile(path("ads/eleven/a/first.txt"), "a");
    ASSERT_EQ(0, publish(kCatalogue, "second").status);
    fs::remove_all(path("ads/eleven/a"));
    ASSERT_EQ(0, publish(kCatalogue, "third").status);
    EXPECT_EQ(tree(path("first/site")), tree(path("third/site")));
    EXPECT_NE(fileContents(path("first/site/ads/11.zip")),
              fileContents(path("second/site/ads/11.zip")));
}

// The library unpacks each archive into the ad's folder as the publisher laid it out.
TEST_F(PublishTest, ArchivesUnpackWithTheLibrary) {
    ASSERT_EQ(0, publish(kCatalogue).status);
    for (const auto& [id, folder] :
         std::map<std::string, std::string>{{"11", "ads/eleven"}, {"12", "ads/twelve"}}) {
        const fs::path into = path("unpacked/" + id);
        fs::create_directories(into);
        const platform::Folder archives = platform::Folder::open(path("out/site/ads").string());
        ASSERT_TRUE(ads::unpackArchive(archives, id + ".zip", platform::Folder::open(into)));
        EXPECT_EQ(tree(path(folder)), tree(into)) << id;
    }
}

// An ad folder holding a link is refused: the archive would carry what the link points to.
TEST_F(PublishTest, LinkInAnAdFolderIsRefused) {
    writeFile(path("secret"), "secret");
    fs::create_symlink(path("secret"), path("ads/eleven/img/secret"));
    const Outcome outcome = publish(kCatalogue);
    EXPECT_EQ(2, outcome.status);
    EXPECT_EQ("fenwix-publish: " + path("ads/eleven/img/secret").string() +
                  ": neither a file nor a folder (links are not followed)\n",
              outcome.err);
    EXPECT_FALSE(fs::exists(path("out/site")));
    EXPECT_FALSE(fs::exists(path("out/site.new")));
}

}  // namespace
}  // namespace publish_test
