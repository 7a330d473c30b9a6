// Unpacking archives that the real zip tool made, fetched from a real nginx.
// Linux's zip tool, which Wine starts but hands back no process to wait for.
#include "tests/ads/archive_fixture.h"
#include "tests/ads/zip_tool_posix.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

// Makes an ad's files in a staging folder below dir and archives them with the zip tool, run
// there with arguments (the archive is "../ad.zip").
std::string zipToolArchive(const std::string& dir, const std::vector<std::string>& arguments) {
    const std::string staging = dir + "/staging";
    writeFile(staging + "/index.html", "<html>ad</html>");
    writeFile(staging + "/img/a.gif", "GIF89a-picture");
    EXPECT_EQ(0, runZip(staging, arguments));
    return readFile(dir + "/ad.zip");
}

TEST_F(ArchiveTest, ZipToolArchiveWithFolderEntriesIsUnpackedWhole) {
    // zip -r lists img/ before img/a.gif.
    const std::string archive = zipToolArchive(dir_, {"-r", "../ad.zip", "img", "index.html"});
    const std::size_t logged = nginx().requests().size();

    EXPECT_TRUE(downloadArchive(archive));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/img/", "ads/7/img/a.gif", "ads/7/index.html"}),
              treeOf(sandbox_));
    EXPECT_EQ("<html>ad</html>", readFile(adFolder(7) + "/index.html"));
    EXPECT_EQ("GIF89a-picture", readFile(adFolder(7) + "/img/a.gif"));
    const std::vector<std::string> requests = nginx().requests(logged + 1);
    EXPECT_EQ(std::vector<std::string>{"GET /ad.zip HTTP/1.1"},
              std::vector<std::string>(requests.begin() + logged, requests.end()));
}

TEST_F(ArchiveTest, FileWhoseFolderHasNoEntryIsSkipped) {
    // -D: no folder entries, so nothing makes img/ before img/a.gif.
    const std::string archive =
        zipToolArchive(dir_, {"-r", "-D", "../ad.zip", "img", "index.html"});

    EXPECT_TRUE(downloadArchive(archive));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/index.html"}), treeOf(sandbox_));
}

}  // namespace
}  // namespace fenwix_test
