// Deciding whether to show an ad, which one, and opening its page; the two entry points and the
// update page that switches the stand-alone one off.
// The browser stand-ins are Linux programs.
#include "ads/AdDisplay.h"
#include "ads/AdRecord.h"
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "fenwix.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"
#include "tests/support/x11/BrowserStandIn.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

namespace fx = orvak::fenwix;

const std::string kOrvak = "SOFTWARE\\Orvak";

std::string adFolderParent(const std::string& ad) {
    return std::filesystem::path(ad).parent_path().string();
}

class AdDisplayTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        adFolder_ = dir_ + "/ads";
        setText(kOrvak, "addir", adFolder_);
        setDword(kOrvak, "adinterval", 1);
        setDword(kOrvak, "adminseconds", 0);
    }

    static void installGame(int id, int gameSet, int skinned = 0) {
        fx::GameRegistryInfo record(id);
        record.setGameSetID(gameSet);
        record.setSkinnedGameID(skinned);
        record.setVersion("1.0");
        record.writeToRegistry();
    }

    // A stored ad naming gameIds, with its page on disk unless withPage is false.
    void installAd(int id, const std::string& gameIds, bool withPage = true) const {
        ads::AdRecord ad(id);
        ad.setGameIDs(gameIds);
        ad.setFilenameURL("http://ads.invalid/" + std::to_string(id) + ".zip");
        ad.writeToRegistry();
        if (withPage) {
            writeFile(adFolder_ + "/" + std::to_string(id) + "/index.html", "<html></html>");
        }
    }

    // The browser's arguments for ad id's page shown to game set 77, before the placement.
    std::string adPageArgument(int id) const {
        return "--app=file://" + adFolder_ + "/" + std::to_string(id) +
               "/index.html?gamesetid=77&r=4";
    }

    BrowserEnvironment env_;
    std::string adFolder_;
};

struct ConditionCase {
    const char* name;
    int adInterval;
    int adMinSeconds;
    int secondsSinceInit;
    int gameId;
    const char* adNames;
    bool page;
    bool opens;
};

void PrintTo(const ConditionCase& row, std::ostream* out) {
    *out << row.name;
}

class AdConditions : public AdDisplayTest, public testing::WithParamInterface<ConditionCase> {};

TEST_P(AdConditions, OpensThePageOnlyWhenAllHold) {
    const ConditionCase& row = GetParam();
    installGame(12, 77);
    installGame(34, 78);
    installAd(9, row.adNames, row.page);
    setDword(kOrvak, "adinterval", row.adInterval);
    setDword(kOrvak, "adminseconds", row.adMinSeconds);

    ads::showAdPage(row.gameId, row.secondsSinceInit);

    const std::vector<Launch> launches = env_.standIns().settle();
    if (!row.opens) {
        EXPECT_TRUE(launches.empty());
        return;
    }
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ(concat({adPageArgument(9)}, env_.profileArguments()), launches[0].arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdConditions,
    testing::Values(
        ConditionCase{"shown", 1, 3, 3, 12, "56", true, true},
        ConditionCase{"shown_at_once_without_minimum", 1, 0, 0, 12, "", true, true},
        ConditionCase{"interval_zero_switches_ads_off", 0, 0, 100, 12, "56", true, false},
        ConditionCase{"one_second_too_early", 1, 3, 2, 12, "56", true, false},
        ConditionCase{"negative_time_is_too_early", 1, 0, -1, 12, "56", true, false},
        ConditionCase{"game_without_record", 1, 0, 100, 99, "56", true, false},
        ConditionCase{"ad_names_another_installed_game", 1, 0, 100, 12, "56 34", true, false},
        ConditionCase{"ad_names_the_game_itself", 1, 0, 100, 12, "12", true, false},
        ConditionCase{"page_missing", 1, 0, 100, 12, "56", false, false}),
    [](const testing::TestParamInfo<ConditionCase>& info) { return info.param.name; });

// A page reached through a symbolic link below the ads folder is no ad on disk.
struct PlantedPage {
    const char* name;
    // Makes ad 9's page at ad (its folder's path) from page, a real page outside the ads folder.
    void (*plant)(const std::string& ad, const std::string& page);
};

void PrintTo(const PlantedPage& row, std::ostream* out) {
    *out << row.name;
}

class AdPageThroughLink : public AdDisplayTest, public testing::WithParamInterface<PlantedPage> {};

TEST_P(AdPageThroughLink, OpensNothing) {
    installGame(12, 77);
    installAd(9, "56", false);
    const std::string elsewhere = dir_ + "/elsewhere";
    writeFile(elsewhere + "/index.html", "<html></html>");
    GetParam().plant(adFolder_ + "/9", elsewhere);

    ads::showAdPage(12, 100);
    EXPECT_TRUE(env_.standIns().settle().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Links, AdPageThroughLink,
    testing::Values(PlantedPage{"ad_folder_is_a_link",
                                [](const std::string& ad, const std::string& page) {
                                    std::filesystem::create_directories(adFolderParent(ad));
                                    std::filesystem::create_directory_symlink(page, ad);
                                }},
                    PlantedPage{"page_is_a_link",
                                [](const std::string& ad, const std::string& page) {
                                    std::filesystem::create_directories(ad);
                                    std::filesystem::create_symlink(page + "/index.html",
                                                                    ad + "/index.html");
                                }},
                    PlantedPage{"page_is_a_folder",
                                [](const std::string& ad, const std::string&) {
                                    std::filesystem::create_directories(ad + "/index.html");
                                }}),
    [](const testing::TestParamInfo<PlantedPage>& info) { return info.param.name; });

TEST_F(AdDisplayTest, IntervalOneDrawsEveryTime) {
    installGame(12, 77);
    installAd(9, "56");
    for (int i = 0; i < 4; ++i) {
        ads::showAdPage(12, 100);
    }
    EXPECT_EQ(4u, env_.standIns().waitFor(4).size());
    EXPECT_EQ(4u, env_.standIns().settle().size());
}

TEST_F(AdDisplayTest, SettingsAreRereadEvenWithoutGameRecord) {
    installGame(12, 77);
    installAd(9, "56");
    setDword(kOrvak, "adwidth", 640);

    ads::showAdPage(99, 100);

    EXPECT_TRUE(env_.standIns().settle().empty());
    EXPECT_EQ(640, settings::current.adWidth);
    EXPECT_EQ(adFolder_, settings::current.adDir);
    EXPECT_EQ(1, ads::gameRecords().size());
    EXPECT_EQ(1, ads::adRecords().size());
}

struct PlacementCase {
    const char* name;
    std::optional<int> storedWidth;
    std::optional<int> storedHeight;
    std::vector<std::string> placement;
};

void PrintTo(const PlacementCase& row, std::ostream* out) {
    *out << row.name;
}

class AdPlacement : public AdDisplayTest, public testing::WithParamInterface<PlacementCase> {};

TEST_P(AdPlacement, PlainWindowOfTheAdSize) {
    const PlacementCase& row = GetParam();
    if (!env_.useVirtualScreen()) {
        GTEST_SKIP() << "no X display can be opened (Xvfb missing)";
    }
    installGame(12, 77);
    installAd(9, "56");
    if (row.storedWidth) {
        setDword(kOrvak, "adwidth", *row.storedWidth);
    }
    if (row.storedHeight) {
        setDword(kOrvak, "adheight", *row.storedHeight);
    }

    ads::showAdPage(12, 100);

    const std::vector<Launch> launches = env_.standIns().waitFor(1);
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ(concat(concat({adPageArgument(9)}, row.placement), env_.profileArguments()),
              launches[0].arguments);
}

// The virtual screen is 1024 x 768.
INSTANTIATE_TEST_SUITE_P(
    Rows, AdPlacement,
    testing::Values(PlacementCase{"default_560_by_345",
                                  std::nullopt,
                                  std::nullopt,
                                  {"--window-size=568,372", "--window-position=228,198"}},
                    PlacementCase{"stored_640_by_480",
                                  640,
                                  480,
                                  {"--window-size=648,507", "--window-position=188,131"}},
                    PlacementCase{"stored_width_zero_gives_default_placement", 0, 480, {}}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// The ids chooseAd returns in draws draws.
std::multiset<int> drawAds(int draws) {
    std::multiset<int> chosen;
    for (int i = 0; i < draws; ++i) {
        ads::AdRecord* ad = ads::chooseAd();
        chosen.insert(ad != nullptr ? ad->getID() : 0);
        core::releaseAndDelete(ad);
    }
    return chosen;
}

TEST_F(AdDisplayTest, AdsNamingInstalledGamesAreNeverChosen) {
    installGame(12, 77);
    installGame(34, 78);
    installAd(1, "12");
    installAd(2, "56");
    installAd(3, "99 34");
    ads::loadSettings();

    const std::multiset<int> chosen = drawAds(100);
    EXPECT_EQ(100u, chosen.count(2));
    EXPECT_EQ(3, ads::adRecords().size());
}

TEST_F(AdDisplayTest, NoAdWhenEveryAdNamesAnInstalledGame) {
    installGame(12, 77);
    installGame(34, 78);
    installAd(1, "12");
    installAd(2, "5 34");
    ads::loadSettings();

    EXPECT_EQ(nullptr, ads::chooseAd());
    ads::showAdPage(12, 100);
    EXPECT_TRUE(env_.standIns().settle().empty());
}

TEST_F(AdDisplayTest, CallersOwnTheirReferences) {
    installGame(12, 77);
    installAd(2, "56");

    fx::GameRecordHolder* holder = ads::findGameRecord(12);
    ASSERT_NE(nullptr, holder);
    EXPECT_EQ(nullptr, ads::findGameRecord(99));
    ads::AdRecord* ad = ads::chooseAd();
    ASSERT_NE(nullptr, ad);

    // Both outlive the catalogues' entries.
    ads::gameRecords().clear();
    ads::adRecords().clear();
    EXPECT_EQ(77, holder->record->getGameSetID());
    EXPECT_EQ(2, ad->getID());
    core::releaseAndDelete(holder);
    core::releaseAndDelete(ad);
}

struct UpdatePageCase {
    const char* name;
    bool gameHasRecord;
    const char* address;
};

void PrintTo(const UpdatePageCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdatePage : public AdDisplayTest, public testing::WithParamInterface<UpdatePageCase> {};

TEST_P(UpdatePage, OpensInANormalWindow) {
    if (GetParam().gameHasRecord) {
        installGame(12, 77, 7);
    }
    settings::process.standaloneGameId = 12;
    settings::current.updateUrl = "http://updates.example/page.jsp";

    Fenwix_StandAlone_ShowUpdatePage();

    const std::vector<Launch> launches = env_.standIns().waitFor(1);
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ(concat({GetParam().address}, env_.profileArguments()), launches[0].arguments);
    EXPECT_TRUE(settings::process.adSuppressed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdatePage,
    testing::Values(UpdatePageCase{"game_without_record", false,
                                   "http://updates.example/page.jsp?s=0&g=0"},
                    UpdatePageCase{"skinned_id_and_game_set", true,
                                   "http://updates.example/page.jsp?s=7&g=77"}),
    [](const testing::TestParamInfo<UpdatePageCase>& info) { return info.param.name; });

TEST_F(AdDisplayTest, UpdatePageEndsOnlyStandAloneAds) {
    installGame(12, 77);
    installAd(9, "56");
    settings::current.updateUrl = "http://updates.example/page.jsp";
    settings::process.standaloneStartTime = std::time(nullptr) - 100;
    const StandIns& standIns = env_.standIns();

    settings::process.standaloneGameId = 12;
    Fenwix_StandAlone_ShowAd();
    ASSERT_EQ(1u, standIns.waitFor(1).size());

    settings::process.standaloneGameId = 99;
    Fenwix_StandAlone_ShowUpdatePage();
    const std::vector<Launch> afterPage = standIns.waitFor(2);
    ASSERT_EQ(2u, afterPage.size());

    settings::process.standaloneGameId = 12;
    Fenwix_StandAlone_ShowAd();
    EXPECT_EQ(2u, standIns.settle().size());

    char name[] = "Game";
    char publisher[] = "Orvak ";
    char* strings[] = {name, publisher};
    fx::Fenwix service;
    service.init(12, nullptr, nullptr, strings, true);
    service.showAd();
    const std::vector<Launch> all = standIns.waitFor(3);
    ASSERT_EQ(3u, all.size());
    std::multiset<std::string> pages;
    for (const Launch& launch : all) {
        pages.insert(launch.arguments.at(0));
    }
    EXPECT_EQ((std::multiset<std::string>{adPageArgument(9), adPageArgument(9),
                                          "http://updates.example/page.jsp?s=0&g=0"}),
              pages);
}

TEST_F(AdDisplayTest, EntryPointsCountTimeFromTheirStart) {
    installGame(12, 77);
    installAd(9, "56");
    setDword(kOrvak, "adminseconds", 30);
    settings::process.standaloneGameId = 12;

    char name[] = "Game";
    char publisher[] = "Orvak ";
    char* strings[] = {name, publisher};
    fx::Fenwix service;
    service.init(12, nullptr, nullptr, strings, true);
    service.showAd();
    settings::process.standaloneStartTime = std::time(nullptr) - 10;
    Fenwix_StandAlone_ShowAd();
    EXPECT_TRUE(env_.standIns().settle().empty());

    settings::process.standaloneStartTime = std::time(nullptr) - 40;
    Fenwix_StandAlone_ShowAd();
    EXPECT_EQ(1u, env_.standIns().waitFor(1).size());
}

}  // namespace
}  // namespace fenwix_test
