// An ad's record in the machine store, and which games its id list names.
#include "ads/AdRecord.h"
#include "tests/support/TempRegistry.h"

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ads::AdRecord;

const std::string kAds = "SOFTWARE\\Orvak\\ads";
// Built from kAds during start-up, so it has to stay below it: constants in one file are
// initialised in the order they are written.
const std::string kAd7 = kAds + "\\7";

class AdRecordTest : public TempRegistry {
protected:
    // Loads ad id the way the catalogue does, with the ads key open.
    static bool load(AdRecord& record) {
        // False has two sources here, an ads key that cannot be opened and a record that
        // readFromRegistry does not find complete.
        Key ads;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kAds.c_str(), 0, KEY_READ, ads.out()) !=
            ERROR_SUCCESS) {
            return false;
        }
        return record.readFromRegistry(ads.get());
    }
};

TEST_F(AdRecordTest, WrittenRecordReadsBack) {
    AdRecord record(7);
    EXPECT_EQ(7, record.getID());
    EXPECT_EQ("", record.getFilenameURL());
    EXPECT_EQ("", record.getGameIDs());
    record.setFilenameURL("http://ads.example/7.zip");
    record.setGameIDs("3 4");
    record.writeToRegistry();

    EXPECT_EQ(std::vector<std::string>{"7"}, subkeys(kAds));
    // The whole list is compared, so an extra value written under the ad's key fails the test too.
    const std::vector<std::pair<std::string, RawValue>> expected = {
        {"filenameurl", textValue("http://ads.example/7.zip")}, {"gameids", textValue("3 4")}};
    EXPECT_EQ(expected, values(kAd7));
    EXPECT_TRUE(subkeys(kAd7).empty());

    AdRecord reread(7);
    EXPECT_TRUE(load(reread));
    EXPECT_EQ("http://ads.example/7.zip", reread.getFilenameURL());
    EXPECT_EQ("3 4", reread.getGameIDs());

    // The ads key exists by now, so this false comes from readFromRegistry finding no ad 8, not
    // from the failed open.
    AdRecord other(8);
    EXPECT_FALSE(load(other));
}

struct PartialAd {
    // Also becomes the test's name, so it must be unique and free of spaces and punctuation.
    const char* label;
    // Called in the test body, once the fixture is set up; the rows themselves are built before
    // any test runs. As a plain function pointer it takes only lambdas without captures.
    void (*store)();
    bool loads;
    const char* url;
    const char* gameIds;
};

// GoogleTest finds this by argument type; without it a failing row would be shown as raw bytes.
void PrintTo(const PartialAd& c, std::ostream* out) {
    *out << c.label;
}

class AdRecordPartial : public AdRecordTest, public ::testing::WithParamInterface<PartialAd> {};

TEST_P(AdRecordPartial, TakesWhatIsThere) {
    const PartialAd& c = GetParam();
    c.store();
    AdRecord record(7);
    // A false result does not mean an untouched record: in NoGameIds the load fails, yet the
    // address that was there is kept.
    EXPECT_EQ(c.loads, load(record));
    EXPECT_EQ(c.url, record.getFilenameURL());
    EXPECT_EQ(c.gameIds, record.getGameIDs());
}

INSTANTIATE_TEST_SUITE_P(
    Values, AdRecordPartial,
    ::testing::Values(
        PartialAd{"NoGameIds", [] { TempRegistry::setText(kAd7, "filenameurl", "http://u"); },
                  false, "http://u", ""},
        PartialAd{"NoUrl", [] { TempRegistry::setText(kAd7, "gameids", "5 6"); }, false, "", "5 6"},
        PartialAd{"UrlAsNumber",
                  [] {
                      // A number where text belongs counts as no address, and the ids beside it
                      // are still read.
                      TempRegistry::setDword(kAd7, "filenameurl", 1);
                      TempRegistry::setText(kAd7, "gameids", "5");
                  },
                  false, "", "5"},
        PartialAd{"EmptyKey", [] { TempRegistry::createKey(kAd7); }, false, "", ""},
        // The ids are shorter than the address and follow it in one buffer.
        PartialAd{"TextsWithoutNul",
                  [] {
                      TempRegistry::setText(kAd7, "filenameurl", "http://longer.example/a.zip",
                                            false);
                      // If the stored length were ignored, the ids would run on into what is left
                      // of the address and read "12tp:" and so on.
                      TempRegistry::setText(kAd7, "gameids", "12", false);
                  },
                  true, "http://longer.example/a.zip", "12"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(AdRecordTest, DeleteRemovesOnlyItsOwnKey) {
    setText(kAd7, "filenameurl", "http://u");
    setText(kAds + "\\8", "filenameurl", "http://v");

    AdRecord missing(9);
    missing.deleteFromRegistry();
    EXPECT_EQ((std::vector<std::string>{"7", "8"}), subkeys(kAds));

    AdRecord record(7);
    // Set in memory only, to show below that deleting the key leaves the record's own fields
    // alone.
    record.setGameIDs("1");
    record.deleteFromRegistry();
    EXPECT_EQ(std::vector<std::string>{"8"}, subkeys(kAds));
    EXPECT_EQ("1", record.getGameIDs());
}

TEST_F(AdRecordTest, DeleteWithoutAnyAdsKeyDoesNothing) {
    AdRecord record(7);
    record.deleteFromRegistry();
    EXPECT_FALSE(keyExists(kAds));
}

struct NamingCase {
    const char* gameIds;
    int gameId;
    bool named;
};

void PrintTo(const NamingCase& c, std::ostream* out) {
    *out << '"' << c.gameIds << "\" naming " << c.gameId;
}

class AdRecordNaming : public ::testing::TestWithParam<NamingCase> {};

TEST_P(AdRecordNaming, MatchesWholeSpaceSeparatedIds) {
    const NamingCase& c = GetParam();
    // The record's own id plays no part in matching: the row asking "12 34" for game 1 expects
    // false.
    AdRecord record(1);
    record.setGameIDs(c.gameIds);
    EXPECT_EQ(c.named, record.namesGame(c.gameId)) << "\"" << c.gameIds << "\" naming " << c.gameId;
}

// Ids are compared as whole pieces of text: "05" does not name 5, and the empty list does not name
// 0. Only spaces separate, so "5,6" is a single piece that names neither 5 nor 6. Games 1, 2, 3,
// 123, 234 and 1234 catch a match on part of an id or across the space.
INSTANTIATE_TEST_SUITE_P(
    Ids, AdRecordNaming,
    ::testing::Values(NamingCase{"12 34", 12, true}, NamingCase{"12 34", 34, true},
                      NamingCase{"12 34", 1, false}, NamingCase{"12 34", 2, false},
                      NamingCase{"12 34", 3, false}, NamingCase{"12 34", 123, false},
                      NamingCase{"12 34", 234, false}, NamingCase{"12 34", 1234, false},
                      NamingCase{"", 0, false}, NamingCase{"", 5, false}, NamingCase{"5", 5, true},
                      NamingCase{"5", 55, false}, NamingCase{"  5  6 ", 5, true},
                      NamingCase{"  5  6 ", 6, true}, NamingCase{"5,6", 5, false},
                      NamingCase{"5,6", 6, false}, NamingCase{"5\t6", 5, false},
                      NamingCase{"-3 4", -3, true}, NamingCase{"-3 4", 3, false},
                      NamingCase{"05", 5, false}));

}  // namespace
}  // namespace fenwix_test
