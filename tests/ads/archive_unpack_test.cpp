// Unpacking an ad's archive, fetched from a real nginx: hand-made archives with names and sizes
// that must not reach the disk as they stand.
#include "ads/AdRecord.h"
#include "ads/Archive.h"
#include "platform/Folder.h"
#include "tests/ads/ad_test_support.h"
#include "tests/ads/archive_fixture.h"
#include "tests/support/CappedMemory.h"
#include "tests/support/Links.h"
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

// ---- Downloads that leave no ad ----

struct NotAnAd {
    const char* label;
    // Null: nothing is served at the archive's address (nginx answers with its 404 page).
    std::string (*bytes)();
};

void PrintTo(const NotAnAd& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveNotAnAd : public ArchiveTest, public ::testing::WithParamInterface<NotAnAd> {};

TEST_P(ArchiveNotAnAd, FailsAndLeavesNothing) {
    const NotAnAd& c = GetParam();
    bool result = true;
    if (c.bytes != nullptr) {
        result = downloadArchive(c.bytes());
    } else {
        result = newAd(7, nginx().url("/missing.zip"))->download();
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ArchiveNotAnAd,
    ::testing::Values(
        NotAnAd{"TextBody", [] { return std::string("this is no zip archive"); }},
        NotAnAd{"MissingOnTheServer", nullptr},
        NotAnAd{"CutOffArchive",
                [] {
                    const std::string whole = zipBytes({{"index.html", "<html>ad</html>"}});
                    return whole.substr(0, whole.size() / 2);
                }},
        NotAnAd{"ArchiveWithoutEntries", [] { return zipBytes({}); }},
        NotAnAd{"NoIndexPage",
                [] {
                    return zipBytes({{"other.html", "x"}});
                }},
        NotAnAd{"IndexPageNotAtTheTop",
                [] {
                    return zipBytes({{"sub/", ""}, {"sub/index.html", "x"}});
                }},
        NotAnAd{"IndexPageIsAFolder",
                [] {
                    return zipBytes({{"index.html/", ""}});
                }},
        NotAnAd{"IndexPageThatCannotBeReadWhole",
                [] {
                    return zipBytes({{"index.html", "page", 40}});
                }}),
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
    Tree expected{"ads/",          "ads/7/",         "ads/7/..hidden.txt", "ads/7/a..b.txt",
                  "ads/7/dot.txt", "ads/7/dots.../", "ads/7/dots.../x..",  "ads/7/index.html"};
#ifdef _WIN32
    // Windows drops the dots that end a name, so such an entry would be made under another
    // name: it is skipped as one that cannot be written.
    expected.erase(expected.begin() + 5, expected.begin() + 7);
#endif
    EXPECT_EQ(expected, treeOf(sandbox_));
}

// ---- What is already at the ad's place ----

struct Leftover {
    const char* label;
    // Makes it at ad, with "outside" (a folder holding index.html and target.txt) beside ads;
    // false when the system made no link it needs.
    bool (*plant)(const std::string& ad, const std::string& outside);
};

void PrintTo(const Leftover& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveOverLeftover : public ArchiveTest, public ::testing::WithParamInterface<Leftover> {};

TEST_P(ArchiveOverLeftover, IsReplacedWithoutTouchingWhatItsLinksName) {
    const std::string outside = sandbox_ + "/outside";
    writeFile(outside + "/index.html", "outside page");
    writeFile(outside + "/target.txt", "original");
    if (!GetParam().plant(adFolder(7), outside)) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }

    EXPECT_TRUE(downloadArchive(zipBytes({{"img/", ""},
                                          {"img/evil.txt", "through a folder link"},
                                          {"page.txt", "through a file link"},
                                          {"deep/sub/", ""},
                                          {"index.html", "page"}})));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/deep/", "ads/7/deep/sub/", "ads/7/img/",
                    "ads/7/img/evil.txt", "ads/7/index.html", "ads/7/page.txt", "outside/",
                    "outside/index.html", "outside/target.txt"}),
              treeOf(sandbox_));
    EXPECT_EQ("page", readFile(adFolder(7) + "/index.html"));
    EXPECT_EQ("original", readFile(outside + "/target.txt"));
    EXPECT_EQ("outside page", readFile(outside + "/index.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Planted, ArchiveOverLeftover,
    ::testing::Values(
        // The page is there through the link: that is no ad on disk.
        Leftover{"FolderLinkToAFolderWithAPage",
                 [](const std::string& ad, const std::string& outside) {
                     return makeLink(outside, ad, true);
                 }},
        Leftover{"LinkToAFile",
                 [](const std::string& ad, const std::string& outside) {
                     return makeLink(outside + "/target.txt", ad, false);
                 }},
        Leftover{"DanglingLink",
                 [](const std::string& ad, const std::string& outside) {
                     return makeLink(outside + "/none", ad, false);
                 }},
        Leftover{"AFile",
                 [](const std::string& ad, const std::string&) {
                     writeFile(ad, "x");
                     return true;
                 }},
        Leftover{"FolderWithLinksInside",
                 [](const std::string& ad, const std::string& outside) {
                     std::filesystem::create_directories(ad);
                     return makeLink(outside, ad + "/img", true) &&
                            makeLink(outside, ad + "/deep", true) &&
                            makeLink(outside + "/target.txt", ad + "/page.txt", false);
                 }},
        Leftover{"PageThatIsALink",
                 [](const std::string& ad, const std::string& outside) {
                     std::filesystem::create_directories(ad);
                     return makeLink(outside + "/index.html", ad + "/index.html", false);
                 }},
        Leftover{"HalfAdOfAnEarlierAttempt",
                 [](const std::string& ad, const std::string&) {
                     writeFile(ad + "/img/evil.txt", "stale");
                     writeFile(ad + "/tmparchive.zip", "stale archive");
                     return true;
                 }}),
    [](const ::testing::TestParamInfo<Leftover>& info) { return info.param.label; });

TEST_F(ArchiveTest, WholeAdAlreadyInPlaceIsKept) {
    writeFile(adFolder(7) + "/index.html", "earlier");
    nginx().put("/ad.zip", zipBytes({{"index.html", "later"}}));
    const std::size_t logged = nginx().requests().size();

    EXPECT_TRUE(newAd(7, nginx().url("/ad.zip"))->download());
    EXPECT_EQ("earlier", readFile(adFolder(7) + "/index.html"));
    EXPECT_EQ((Tree{"ads/", "ads/7/", "ads/7/index.html"}), treeOf(sandbox_));
    EXPECT_EQ(logged, nginx().requests().size());
}

// ---- Long names ----

class ArchiveLongName : public ArchiveTest, public ::testing::WithParamInterface<std::size_t> {};

// Names are taken up to 254 bytes; a longer one is skipped and the rest unpacked.
TEST_P(ArchiveLongName, IsWrittenOnlyBelowTheNameLimit) {
    // A single name part may have at most 255 bytes here, so the length is spread over two
    // folders and the file.
    const std::string first(100, 'a');
    const std::string second = first + "/" + std::string(100, 'b');
    const std::string file = std::string(GetParam() - second.size() - 1, 'c');
    const std::string name = second + "/" + file;
    ASSERT_EQ(GetParam(), name.size());

    EXPECT_TRUE(downloadArchive(zipBytes({{first + "/", ""},
                                          {second + "/", ""},
                                          {name, "long"},
                                          {"after.txt", "after"},
                                          {"index.html", "page"}})));
    if (GetParam() < 255) {
        EXPECT_EQ("long", readFile(adFolder(7) + "/" + name));
        EXPECT_EQ(Tree{file}, treeOf(adFolder(7) + "/" + second));
    } else {
        EXPECT_TRUE(treeOf(adFolder(7) + "/" + second).empty());
    }
    EXPECT_EQ("after", readFile(adFolder(7) + "/after.txt"));
}

INSTANTIATE_TEST_SUITE_P(Lengths, ArchiveLongName, ::testing::Values(254, 255, 256, 300, 65535),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                             return "Bytes" + std::to_string(info.param);
                         });

TEST_F(ArchiveTest, DeepFolderEntryWithinTheNameLimitIsMade) {
    std::string deep;
    while (deep.size() + 3 < 255) {
        deep += "d/";
    }
    EXPECT_TRUE(downloadArchive(zipBytes({{deep, ""}, {deep + "f", "deep"}, {"index.html", "p"}})));
    EXPECT_EQ("deep", readFile(adFolder(7) + "/" + deep + "f"));
}

// ---- Archives past a limit ----

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

struct Limit {
    const char* label;
    std::vector<ZipEntry> (*entries)();
    // Whether the archive is taken (the entries past nothing are unpacked) or refused whole.
    bool taken;
};

void PrintTo(const Limit& c, std::ostream* out) {
    *out << c.label;
}

class ArchiveLimit : public ArchiveTest, public ::testing::WithParamInterface<Limit> {};

TEST_P(ArchiveLimit, RefusesTheWholeArchivePastALimit) {
    std::vector<ZipEntry> entries = {{"index.html", "page"}, {"first.txt", "first"}};
    for (ZipEntry& entry : GetParam().entries()) {
        entries.push_back(std::move(entry));
    }
    entries.push_back({"after.txt", "after"});

    EXPECT_EQ(GetParam().taken, downloadArchive(zipBytes(entries)));
    if (GetParam().taken) {
        EXPECT_EQ("after", readFile(adFolder(7) + "/after.txt"));
    } else {
        EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, ArchiveLimit,
    ::testing::Values(
        // About 1 MB of archive.
        Limit{"OneGiBOfZeros",
              [] {
                  return std::vector<ZipEntry>{{"zeros.bin", "", kActualSize, 1024 * kMiB}};
              },
              false},
        Limit{"EntryOneByteOverTheLimit",
              [] {
                  return std::vector<ZipEntry>{{"zeros.bin", "", kActualSize, 256 * kMiB + 1}};
              },
              false},
        Limit{"ThreeEntriesOverTheTotal",
              [] {
                  return std::vector<ZipEntry>{{"a.bin", "", kActualSize, 200 * kMiB},
                                               {"b.bin", "", kActualSize, 200 * kMiB},
                                               {"c.bin", "", kActualSize, 200 * kMiB}};
              },
              false},
        Limit{"TooManyEntries",
              [] {
                  std::vector<ZipEntry> many;
                  for (int i = 0; i < 65535; ++i) {
                      many.push_back({std::to_string(i), ""});
                  }
                  return many;
              },
              false},
        // Sizes declared past the limit, of entries that hold four bytes.
        Limit{"DeclaresJustOverTheLimit",
              [] {
                  return std::vector<ZipEntry>{{"big.bin", "four", 256 * kMiB + 1}};
              },
              false},
        Limit{"DeclaresJustUnderFourGiB",
              [] {
                  return std::vector<ZipEntry>{{"big.bin", "four", 0xFFFFFFF0u}};
              },
              false},
        Limit{"DeclaresAThousandTerabytes",
              [] {
                  return std::vector<ZipEntry>{{"big.bin", "four", std::uint64_t{1} << 50}};
              },
              false},
        // At the limit: taken, and the entry that does not hold what it declares is skipped.
        Limit{"DeclaresExactlyTheLimit",
              [] {
                  return std::vector<ZipEntry>{{"big.bin", "four", 256 * kMiB}};
              },
              true}),
    [](const ::testing::TestParamInfo<Limit>& info) { return info.param.label; });

// ---- Entries through a fixed buffer ----

// An entry larger than the memory the process may still take is unpacked whole all the same.
TEST_F(AdFolderTest, EntryLargerThanFreeMemoryIsUnpackedWhole) {
    if (kCapMeaningless) {
        GTEST_SKIP() << "the sanitizer's allocator cannot report failure to its caller";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = sandbox_ + "/unpack";
    writeFile(folder + "/archive.zip", zipBytes({{"zeros.bin", "", kActualSize, 160 * kMiB}}));
    EXPECT_EXIT(exitWithCappedMemory(
                    [&] {
                        const platform::Folder into = platform::Folder::open(folder);
                        std::error_code failed;
                        return ads::unpackArchive(into, "archive.zip", into) &&
                               std::filesystem::file_size(folder + "/zeros.bin", failed) ==
                                   160 * kMiB;
                    },
                    64 * kMiB),
                testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fenwix_test
