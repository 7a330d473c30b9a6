// Unpacking an ad's archive, fetched from a real nginx: archives made by the zip tool, and
// hand-made ones with names and sizes that must not reach the disk as they stand.
#include "ads/AdRecord.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/NginxServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;

// One nginx per test suite; each test serves its archive as /ad.zip.
class ArchiveTest : public AdFolderTest {
protected:
    static void TearDownTestSuite() { server.reset(); }

    static NginxServer& nginx() {
        if (server == nullptr) {
            server = std::make_unique<NginxServer>();
        }
        return *server;
    }

    // download() of ad 7, whose archive is served as these bytes.
    static bool downloadArchive(const std::string& bytes) {
        nginx().put("/ad.zip", bytes);
        return newAd(7, nginx().url("/ad.zip"))->download();
    }

    // Makes an ad's files in a staging folder and archives them with the zip tool, run there
    // with arguments (the archive is "../ad.zip").
    std::string zipToolArchive(const std::vector<std::string>& arguments) {
        const std::string staging = dir_ + "/staging";
        writeFile(staging + "/index.html", "<html>ad</html>");
        writeFile(staging + "/img/a.gif", "GIF89a-picture");
        EXPECT_EQ(0, runZip(staging, arguments));
        return readFile(dir_ + "/ad.zip");
    }

    static inline std::unique_ptr<NginxServer> server;
};

TEST_F(ArchiveTest, ZipToolArchiveWithFolderEntriesIsUnpackedWhole) {
    // zip -r lists img/ before img/a.gif.
    const std::string archive = zipToolArchive({"-r", "../ad.zip", "img", "index.html"});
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
    const std::string archive = zipToolArchive({"-r", "-D", "../ad.zip", "img", "index.html"});

    EXPECT_TRUE(downloadArchive(archive));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/index.html"}), treeOf(sandbox_));
}

// ---- Downloads that leave no ad ----

struct NotAnAd {
    const char* label;
    // Null: nothing is served at the archive's address (nginx answers with its 404 page).
    std::string (*bytes)();
    // What stays in the sandbox: the ad's folder, and what was unpacked before the failure.
    Tree left;
};

void PrintTo(const NotAnAd& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveNotAnAd : public ArchiveTest, public ::testing::WithParamInterface<NotAnAd> {};

TEST_P(ArchiveNotAnAd, FailsAndDeletesTheArchive) {
    const NotAnAd& c = GetParam();
    bool result = true;
    if (c.bytes != nullptr) {
        result = downloadArchive(c.bytes());
    } else {
        result = newAd(7, nginx().url("/missing.zip"))->download();
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(c.left, treeOf(sandbox_));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ArchiveNotAnAd,
    ::testing::Values(
        NotAnAd{
            "TextBody", [] { return std::string("this is no zip archive"); }, {"ads/", "ads/7/"}},
        NotAnAd{"MissingOnTheServer", nullptr, {"ads/", "ads/7/"}},
        NotAnAd{"CutOffArchive",
                [] {
                    const std::string whole = zipBytes({{"index.html", "<html>ad</html>"}});
                    return whole.substr(0, whole.size() / 2);
                },
                {"ads/", "ads/7/"}},
        NotAnAd{"ArchiveWithoutEntries", [] { return zipBytes({}); }, {"ads/", "ads/7/"}},
        NotAnAd{"NoIndexPage",
                [] {
                    return zipBytes({{"other.html", "x"}});
                },
                {"ads/", "ads/7/", "ads/7/other.html"}},
        NotAnAd{"IndexPageNotAtTheTop",
                [] {
                    return zipBytes({{"sub/", ""}, {"sub/index.html", "x"}});
                },
                {"ads/", "ads/7/", "ads/7/sub/", "ads/7/sub/index.html"}}),
    [](const ::testing::TestParamInfo<NotAnAd>& info) { return info.param.label; });

// ---- Names that would leave the ad's folder ----

struct Hostile {
    const char* label;
    // Entries before the hostile one (folders it names).
    std::vector<ZipEntry> before;
    // "<sandbox>" stands for the sandbox folder.
    std::string name;
    // What the entries before it add to the ad's folder.
    Tree made;
};

void PrintTo(const Hostile& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveHostileName : public ArchiveTest, public ::testing::WithParamInterface<Hostile> {};

TEST_P(ArchiveHostileName, IsSkippedAndTheRestUnpacked) {
    const Hostile& c = GetParam();
    std::string name = c.name;
    const std::string token = "<sandbox>";
    if (const auto at = name.find(token); at != std::string::npos) {
        name.replace(at, token.size(), sandbox_);
    }
    std::vector<ZipEntry> entries = c.before;
    entries.push_back({name, name.back() == '/' ? "" : "escaped"});
    entries.push_back({"after.txt", "after"});
    entries.push_back({"index.html", "page"});

    EXPECT_TRUE(downloadArchive(zipBytes(entries)));
    Tree expected = {"ads/", "ads/7/", "ads/7/after.txt", "ads/7/index.html"};
    expected.insert(expected.end(), c.made.begin(), c.made.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, treeOf(sandbox_));
    EXPECT_EQ("after", readFile(adFolder(7) + "/after.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArchiveHostileName,
    ::testing::Values(
        Hostile{"ParentPart", {}, "../up.txt", {}},
        Hostile{"TwoParentParts", {}, "../../up.txt", {}},
        Hostile{"ParentPartWithBackslash", {}, "..\\up.txt", {}},
        Hostile{"ParentPartAfterAFolder", {{"sub/", ""}}, "sub/../../up.txt", {"ads/7/sub/"}},
        Hostile{"ParentPartInAFolderEntry", {}, "../made/", {}},
        Hostile{"LeadingSlash", {}, "/lead.txt", {}},
        Hostile{"LeadingSlashFolderEntry", {}, "/made/", {}},
        Hostile{"LeadingBackslash", {}, "\\lead.txt", {}},
        Hostile{"AbsoluteName", {}, "<sandbox>/abs.txt", {}},
        Hostile{"DriveLetter", {}, "C:drive.txt", {}}, Hostile{"DriveFolderEntry", {}, "d:/", {}},
        Hostile{"DriveWithBackslash", {{"c:/", ""}}, "c:\\drive.txt", {}}),
    [](const ::testing::TestParamInfo<Hostile>& info) { return info.param.label; });

TEST_F(ArchiveTest, NamesWithDotsThatStayInsideAreWritten) {
    EXPECT_TRUE(downloadArchive(zipBytes({{"..hidden.txt", "1"},
                                          {"a..b.txt", "2"},
                                          {"dots.../", ""},
                                          {"dots.../x..", "3"},
                                          {"./dot.txt", "4"},
                                          {"index.html", "page"}})));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/..hidden.txt", "ads/7/a..b.txt", "ads/7/dot.txt",
                    "ads/7/dots.../", "ads/7/dots.../x..", "ads/7/index.html"}),
              treeOf(sandbox_));
}

TEST_F(ArchiveTest, NothingIsWrittenThroughALinkInTheFolder) {
    const std::string outside = sandbox_ + "/outside";
    writeFile(outside + "/target.txt", "original");
    std::filesystem::create_directories(adFolder(7));
    std::filesystem::create_directory_symlink(outside, adFolder(7) + "/img");
    std::filesystem::create_directory_symlink(outside, adFolder(7) + "/deep");
    std::filesystem::create_symlink(outside + "/target.txt", adFolder(7) + "/page.txt");

    EXPECT_TRUE(downloadArchive(zipBytes({{"img/", ""},
                                          {"img/evil.txt", "through a folder link"},
                                          {"page.txt", "through a file link"},
                                          {"deep/sub/", ""},
                                          {"index.html", "page"}})));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/deep@", "ads/7/img@", "ads/7/index.html",
                    "ads/7/page.txt@", "outside/", "outside/target.txt"}),
              treeOf(sandbox_));
    EXPECT_EQ("original", readFile(outside + "/target.txt"));
}

// ---- Long names ----

class ArchiveLongName : public ArchiveTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ArchiveLongName, IsWrittenUnderItsWholeName) {
    // A single name part may have at most 255 bytes here, so the length is spread over two
    // folders and the file.
    const std::string first(100, 'a');
    const std::string second = first + "/" + std::string(100, 'b');
    const std::string file = std::string(GetParam() - second.size() - 1, 'c');
    const std::string name = second + "/" + file;
    ASSERT_EQ(GetParam(), name.size());

    EXPECT_TRUE(downloadArchive(
        zipBytes({{first + "/", ""}, {second + "/", ""}, {name, "long"}, {"index.html", "page"}})));
    EXPECT_EQ("long", readFile(adFolder(7) + "/" + name));
    EXPECT_EQ(Tree{file}, treeOf(adFolder(7) + "/" + second));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveLongName, ::testing::Values(254, 255, 256, 300),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

// ---- Declared sizes that cannot be had ----

struct HugeEntry {
    const char* label;
    std::uint64_t declared;
};

void PrintTo(const HugeEntry& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveHugeEntry : public ArchiveTest, public ::testing::WithParamInterface<HugeEntry> {};

TEST_P(ArchiveHugeEntry, IsSkippedAndTheRestUnpacked) {
    EXPECT_TRUE(downloadArchive(zipBytes({{"big.bin", "four", GetParam().declared},
                                          {"after.txt", "after"},
                                          {"index.html", "page"}})));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/after.txt", "ads/7/index.html"}), treeOf(sandbox_));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ArchiveHugeEntry,
                         ::testing::Values(
                             // A buffer of this size can usually be had; the entry then ends early.
                             HugeEntry{"JustUnderTwoGiB", 0x7FFFFFF0u},
                             HugeEntry{"JustUnderFourGiB", 0xFFFFFFF0u},
                             HugeEntry{"AThousandTerabytes", std::uint64_t{1} << 50}),
                         [](const ::testing::TestParamInfo<HugeEntry>& info) {
                             return info.param.label;
                         });

}  // namespace
}  // namespace fenwix_test
