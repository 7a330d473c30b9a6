// A player who may not write the machine's store: what their game saves goes to their own
// overlay and is read back over what the administrator set, which stays as it was.
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "fenwix.h"
#include "report/ErrorCounter.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/PlayerRegistry.h"
#include "tests/support/ServicesTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::fenwix::GameRegistryInfo;
using orvak::fenwix::TopList;

const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kGame = kOrvak + "\\games\\12";

class PlayerStoreTest : public PlayerRegistryOf<ServicesTest> {
protected:
    // What an installer leaves: the settings and game 12's record, last checked at 100.
    void SetUp() override {
        PlayerRegistryOf::SetUp();
        setText(kOrvak, "updatehost", "updates.example");
        setDword(kOrvak, "fenwixerrorcount", 5);
        setDword(kGame, "gamesetid", 3);
        setDword(kGame, "skinnedgameid", 4);
        setText(kGame, "version", "1.0");
        setDword(kGame, "lastcheckdate", 100);
        setDword(kGame, "checkdays", 7);
        setText(kGame, "installdir", "C:\\Games\\12");
    }

    static std::vector<int> scores(int gameId, int listId) {
        TopList list(gameId, listId);
        std::vector<int> found;
        for (int i = 0; i < list.size(); ++i) {
            found.push_back(list[static_cast<unsigned>(i)].score);
        }
        return found;
    }
};

TEST_F(PlayerStoreTest, OnlyThePlayersOwnStoreTakesWrites) {
    EXPECT_FALSE(platform::registryWritesArePerUser());
    asPlayer();
    EXPECT_TRUE(platform::registryWritesArePerUser());
}

TEST_F(PlayerStoreTest, ScoreListSavedByThePlayerIsReadBackAndTheMachineKeepsItsOwn) {
    {
        TopList list(12, 1);
        list.create(3, false);
        list.addScore("admin", 50, 1);
        list.writeToRegistry();
    }
    asPlayer();
    {
        TopList list(12, 1);
        ASSERT_EQ(3, list.size());
        EXPECT_EQ(0, list.addScore("player", 90, 2));
        list.writeToRegistry();
    }
    EXPECT_EQ((std::vector<int>{90, 50, 0}), scores(12, 1));
    asAdministrator();
    EXPECT_EQ((std::vector<int>{50, 0, 0}), scores(12, 1));
}

TEST_F(PlayerStoreTest, LastCheckDateIsThePlayersOwn) {
    asPlayer();
    {
        GameRegistryInfo record(12);
        ASSERT_TRUE(record.readFromRegistry());
        EXPECT_EQ(100, record.getLastCheckDate());
        record.setLastCheckDate(200);
        record.writeToRegistry();
    }
    GameRegistryInfo reread(12);
    ASSERT_TRUE(reread.readFromRegistry());
    EXPECT_EQ(200, reread.getLastCheckDate());
    EXPECT_EQ("1.0", reread.getVersion());
    asAdministrator();
    EXPECT_EQ(dwordValue(100), value(kGame, "lastcheckdate"));
}

TEST_F(PlayerStoreTest, ErrorCountGoesUpForThatPlayerFromTheMachinesCount) {
    asPlayer();
    EXPECT_EQ(6, report::incrementAndGetCount(kOrvak, "fenwixerrorcount"));
    EXPECT_EQ(7, report::incrementAndGetCount(kOrvak, "fenwixerrorcount"));
    asAdministrator();
    EXPECT_EQ(dwordValue(5), value(kOrvak, "fenwixerrorcount"));
}

TEST_F(PlayerStoreTest, AdRegisteredByThePlayerJoinsTheMachinesAndOnlyItsOwnCanGo) {
    newAd(3, "http://ads.example/3.zip", "5")->writeToRegistry();
    asPlayer();
    newAd(8, "http://ads.example/8.zip", "6")->writeToRegistry();
    ads::loadSettings();
    EXPECT_EQ((std::vector<std::string>{"3", "8"}), catalogueKeys());

    newAd(3, "", "")->deleteFromRegistry();
    newAd(8, "", "")->deleteFromRegistry();
    EXPECT_EQ((std::vector<std::string>{"3"}), subkeys(kAdsKey));
    asAdministrator();
    EXPECT_EQ((std::vector<std::string>{"3"}), subkeys(kAdsKey));
}

TEST_F(PlayerStoreTest, WhatTheAdministratorChangesLaterShowsWhereThePlayerHasNoValue) {
    asPlayer();
    {
        GameRegistryInfo record(12);
        ASSERT_TRUE(record.readFromRegistry());
        record.setLastCheckDate(200);
        record.writeToRegistry();
    }
    asAdministrator();
    setText(kOrvak, "updatehost", "mirror.example");
    setText(kGame, "version", "1.1");
    setDword(kGame, "lastcheckdate", 300);

    asPlayer();
    ads::loadSettings();
    EXPECT_EQ("mirror.example", settings::current.updateHost);
    GameRegistryInfo record(12);
    ASSERT_TRUE(record.readFromRegistry());
    EXPECT_EQ("1.1", record.getVersion());
    // The player's own check date shadows the administrator's.
    EXPECT_EQ(200, record.getLastCheckDate());
}

}  // namespace
}  // namespace fenwix_test
