// Catalogues fenwix-publish refuses: each with the message naming the file, the line and what
// is wrong, and nothing published.
#include "tests/tools/publish_posix_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace publish_test {
namespace {

const std::string kBase = "base http://127.0.0.1\n";
// A complete game set: with kBase in front it publishes without an ad, as
// NotesReachGamesInWindows1252 does.
const std::string kSet = "gameset 2001\nlatest 1.1\n";
// The folder is one the fixture's SetUp writes with an index.html, and 2001 is the id in kSet, so
// this ad is refused only for what a case adds or leaves out around it.
const std::string kAd = "ad 11\nfolder ads/eleven\nshownto 2001\n";

// The label doubles as the test's name through the lambda at the end of the instantiation, so it
// must be unique and hold only characters googletest accepts in a name.
struct BadCase {
    const char* label;
    std::string catalogue;
    // 0: the message names the file alone.
    int line;
    // The text after the place only: the test itself puts the program's name, the file and the
    // line before it and the newline after it.
    std::string message;
};

// googletest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in BadCase's namespace. Without it a failure would show the struct's raw bytes instead of the
// label.
std::ostream& operator<<(std::ostream& os, const BadCase& bad) {
    return os << bad.label;
}

class BadCatalogue : public PublishTest, public testing::WithParamInterface<BadCase> {};

// The whole error output is compared, not searched, so a second message or a changed word fails
// the case too.
TEST_P(BadCatalogue, IsRefusedWithItsLine) {
    const BadCase& bad = GetParam();
    // A folder without a page, and a file where a folder is named.
    writeFile(path("ads/pageless/ad.css"), "");
    // For AdFolderIsAFile: the path exists, so the tool has to tell a file from a folder and not
    // just look whether something is there.
    writeFile(path("ads/file"), "");
    const Outcome outcome = publish(bad.catalogue);
    const std::string where =
        path("catalogue.txt").string() + (bad.line == 0 ? "" : ":" + std::to_string(bad.line));
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_EQ("fenwix-publish: " + where + ": " + bad.message + "\n", outcome.err);
    // Even the output folder must not appear, so a catalogue has to be refused before anything is
    // created for it.
    EXPECT_FALSE(std::filesystem::exists(path("out")));
}

INSTANTIATE_TEST_SUITE_P(
    Publish, BadCatalogue,
    testing::Values(
        BadCase{"UnknownKeyword", kBase + kSet + "lastest 1.2\n", 4, "unknown keyword \"lastest\""},
        BadCase{"NoBase", kSet, 0, "no \"base\" address"},
        BadCase{"BaseNotHttp", "base ftp://127.0.0.1\n" + kSet, 1,
                "base \"ftp://127.0.0.1\" is not an http or https address "
                "(http[s]://host[:port][/path])"},
        BadCase{"BaseWithQuery", "base http://h/?x=1\n" + kSet, 1,
                "base \"http://h/?x=1\" is not an http or https address "
                "(http[s]://host[:port][/path])"},
        BadCase{"BaseTwice", kBase + kBase + kSet, 2, "second \"base\" (first on line 1)"},
        BadCase{"BaseInsideAGameSet", kSet + kBase, 3,
                "\"base\" goes before the first game set or ad"},
        BadCase{"ServletNotAPath", kBase + "servlet update\n" + kSet, 2,
                "servlet \"update\" is not a path (such as /update)"},
        BadCase{"GameSetIdNotANumber", kBase + "gameset 20x1\nlatest 1.1\n", 2,
                "\"20x1\" is not an id (a number from 1 to 2147483647)"},
        BadCase{"GameSetIdZero", kBase + "gameset 0\nlatest 1.1\n", 2,
                "\"0\" is not an id (a number from 1 to 2147483647)"},
        BadCase{"GameSetIdPast32Bits", kBase + "gameset 2147483648\nlatest 1.1\n", 2,
                "\"2147483648\" is not an id (a number from 1 to 2147483647)"},
        BadCase{"GameSetIdSigned", kBase + "gameset +5\nlatest 1.1\n", 2,
                "\"+5\" is not an id (a number from 1 to 2147483647)"},
        BadCase{"DuplicateGameSet", kBase + kSet + "\n" + kSet, 5,
                "duplicate game set 2001 (first on line 2)"},
        BadCase{"DuplicateSkinnedId",
                kBase + kSet + "skinned 7\ngameset 3003\nlatest 1.0\nskinned 8 7\n", 7,
                "duplicate skinned id 7 (first on line 4)"},
        BadCase{"NoLatest", kBase + "gameset 2001\nnote New.\n" + kAd, 2,
                "game set 2001 has no \"latest\""},
        BadCase{"LatestTwice", kBase + kSet + "latest 1.2\n", 4,
                "second \"latest\" (first on line 3)"},
        BadCase{"VersionNotDotted", kBase + "gameset 2001\nlatest 1.x\n", 3,
                "version \"1.x\" is not dotted numbers (such as 1.0.2)"},
        BadCase{"VersionEmptyComponent", kBase + "gameset 2001\nlatest 1..2\n", 3,
                "version \"1..2\" is not dotted numbers (such as 1.0.2)"},
        BadCase{"VersionWithPath", kBase + kSet + "released ../1.0\n", 4,
                "version \"../1.0\" is not dotted numbers (such as 1.0.2)"},
        BadCase{"VersionComponentPast32Bits", kBase + "gameset 2001\nlatest 1.4294967296\n", 3,
                "version \"1.4294967296\" is not dotted numbers (such as 1.0.2)"},
        BadCase{"ReleasedNewerThanLatest", kBase + kSet + "released 1.0 1.2\n", 4,
                "released version 1.2 is not older than the latest 1.1"},
        BadCase{"ReleasedEqualToLatest", kBase + kSet + "released 1.1.0\n", 4,
                "released version 1.1.0 is not older than the latest 1.1"},
        BadCase{"ReleasedBeforeLatestLine", kBase + "gameset 2001\nreleased 2.0\nlatest 1.1\n", 3,
                "released version 2.0 is not older than the latest 1.1"},
        BadCase{"ReleasedTwiceAsTheSameVersion", kBase + kSet + "released 1.0\nreleased 1.00\n", 5,
                "version 1.00 compares equal to 1.0 (line 4)"},
        BadCase{"ReleasedEmpty", kBase + kSet + "released\n", 4, "\"released\" needs a value"},
        BadCase{"NoteOutsideAGameSet", kBase + "note New.\n" + kSet, 2,
                "\"note\" belongs to a game set"},
        BadCase{"NoteWithALoneCarriageReturn", kBase + kSet + "note one\rtwo\n", 4,
                "a note cannot hold a control character"},
        BadCase{"FolderInAGameSet", kBase + kSet + "folder ads/eleven\n", 4,
                "\"folder\" belongs to an ad"},
        BadCase{"DuplicateAd", kBase + kSet + kAd + kAd, 7, "duplicate ad 11 (first on line 4)"},
        BadCase{"AdForAnUnknownGameSet",
                kBase + kSet + "ad 11\nfolder ads/eleven\nshownto 2001 5005\n", 6,
                "ad 11 is shown to unknown game set 5005"},
        BadCase{"AdBeforeItsUnknownGameSet",
                kBase + "ad 11\nfolder ads/eleven\nshownto 2002\n" + kSet, 4,
                "ad 11 is shown to unknown game set 2002"},
        BadCase{"AdWithoutIndexHtml", kBase + kSet + "ad 11\nfolder ads/pageless\nshownto 2001\n",
                5, "ad 11: folder \"ads/pageless\" has no index.html"},
        BadCase{"AdFolderMissing", kBase + kSet + "ad 11\nfolder ads/none\nshownto 2001\n", 5,
                "ad 11: folder \"ads/none\" is not a folder"},
        BadCase{"AdFolderIsAFile", kBase + kSet + "ad 11\nfolder ads/file\nshownto 2001\n", 5,
                "ad 11: folder \"ads/file\" is not a folder"},
        BadCase{"AdWithoutFolder", kBase + kSet + "ad 11\nshownto 2001\n", 4,
                "ad 11 has no \"folder\""},
        BadCase{"AdShownToNobody", kBase + kSet + "ad 11\nfolder ads/eleven\n", 4,
                "ad 11 has no \"shownto\""},
        BadCase{"AdvertisesNothing", kBase + kSet + kAd + "advertises\n", 7,
                "\"advertises\" needs ids"},
        BadCase{"NoteBeyondWindows1252", kBase + kSet + "note Snow \xE2\x98\x83\n", 4,
                "a note holds a character that is not UTF-8 of Windows-1252's"},
        BadCase{"NoteNotUtf8", kBase + kSet + "note Caf\xE9\n", 4,
                "a note holds a character that is not UTF-8 of Windows-1252's"},
        BadCase{"AdvertisesNotAnId", kBase + kSet + kAd + "advertises 3003 x\n", 7,
                "\"x\" is not an id (a number from 1 to 2147483647)"}),
    [](const testing::TestParamInfo<BadCase>& info) { return std::string(info.param.label); });

TEST_F(PublishTest, MissingCatalogueIsNamed) {
    // Calls run directly, because publish would first write a catalogue.
    const Outcome outcome = run({path("none.txt").string(), path("out").string()});
    EXPECT_EQ(2, outcome.status);
    EXPECT_EQ("fenwix-publish: " + path("none.txt").string() + ": cannot be read\n", outcome.err);
}

// --base stands for the catalogue's address, which may then be missing; an https:// one makes the
// answers name the archives at https:// addresses.
TEST_F(PublishTest, BaseOnTheCommandLineReplacesTheCatalogues) {
    // kBase is left out, so the address can come only from the option; publish would not do here,
    // as it passes no options.
    writeFile(path("catalogue.txt"), kSet + kAd);
    // The paths turn into strings implicitly, which std::filesystem::path allows on POSIX, where
    // its native string is std::string.
    const Outcome outcome =
        run({"--base", "https://127.0.0.1:9/stage/", path("catalogue.txt"), path("out")});
    ASSERT_EQ(0, outcome.status) << outcome;
    // The base ends in a slash and the archive's address still has a single one before "ads".
    EXPECT_EQ(
        "CheckDownloadableUpdate\r\nfalse\r\n1.1\r\n1\r\n11\r\n\r\n"
        "https://127.0.0.1:9/stage/ads/11.zip\r\n",
        fileContents(path("out/site/answers/2001/1.1.txt")));

    // The same catalogue again, so only the option can be at fault; the message therefore names no
    // file or line, unlike BaseNotHttp above.
    const Outcome refused = run({"--base", "ftp://h", path("catalogue.txt"), path("out")});
    EXPECT_EQ(2, refused.status);
    EXPECT_EQ(
        "fenwix-publish: the base \"ftp://h\" is not an http or https address "
        "(http[s]://host[:port][/path])\n",
        refused.err);
}

// The catalogue is UTF-8 (a byte-order mark allowed); games read their notes in Windows-1252.
TEST_F(PublishTest, NotesReachGamesInWindows1252) {
    // The mark stands directly before "base", so a reader that kept it would see an unknown
    // keyword. The literal is split before the 5 because a hex escape takes in every hex digit
    // that follows: "\xAC5" would be one escape too large for a char.
    ASSERT_EQ(0, publish("\xEF\xBB\xBF" + kBase + kSet +
                         "note Caf\xC3\xA9 \xE2\x82\xAC"
                         "5\n")
                     .status);
    // The two bytes C3 A9 become E9 and the three bytes E2 82 AC become 80, the euro sign's place
    // in Windows-1252.
    EXPECT_EQ(
        "CheckDownloadableUpdate\r\ntrue\r\n1.1\r\n1\r\nCaf\xE9 \x80"
        "5\r\n0\r\n",
        fileContents(path("out/site/answers/2001/older.txt")));
}

TEST_F(PublishTest, WrongArgumentsGiveTheUsage) {
    // No operand, one, and four; in the third list --base takes "catalogue.txt" as its value,
    // which leaves "out" as the only operand. The usage is expected there, not a complaint that
    // the value is no http address.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {}, {"catalogue.txt"}, {"--base", "catalogue.txt", "out"}, {"a", "b", "c", "d"}}) {
        const Outcome outcome = run(args);
        EXPECT_EQ(2, outcome.status);
        // Position 0 means the output starts with the usage line; more text may follow it.
        EXPECT_EQ(0u, outcome.err.find("usage: fenwix-publish [--base URL] [--key SECRET_KEY_FILE] "
                                       "[--lifetime SECONDS] CATALOGUE OUT\n"))
            << outcome;
    }
}

// A refused catalogue leaves the site published before as it was.
TEST_F(PublishTest, RefusalKeepsThePublishedSite) {
    ASSERT_EQ(0, publish(kCatalogue).status);
    // Read before the second run, which publishes into the same "out" folder.
    const std::string answer = fileContents(path("out/site/answers/2001/older.txt"));
    // Refused because the game set has no "latest", as in NoLatest.
    const Outcome outcome = publish(kBase + "gameset 2001\n");
    EXPECT_EQ(2, outcome.status);
    EXPECT_EQ(answer, fileContents(path("out/site/answers/2001/older.txt")));
    // "out" exists from the first run, so unlike in BadCatalogue the check is for a half-made site
    // left beside the published one.
    EXPECT_FALSE(std::filesystem::exists(path("out/site.new")));
}

}  // namespace
}  // namespace publish_test
