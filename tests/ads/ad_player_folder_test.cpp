// Ads for a player who cannot write the machine's ads folder: they go to the player's own
// folder, the choice is kept in the player's own store, and the ads already in the machine's
// folder stay visible. Where the machine's folder can be written nothing of this happens.
#include "ads/AdFolder.h"
#include "ads/AdRecord.h"
#include "ads/LoadSettings.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/Environment.h"
#include "tests/support/PlayerRegistry.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServicesTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;

const std::string kOrvak = "SOFTWARE\\Orvak";

// The variable that names the folder the player's own ads folder is in.
#ifdef _WIN32
constexpr char kPlayerDataVariable[] = "LOCALAPPDATA";
#else
constexpr char kPlayerDataVariable[] = "XDG_DATA_HOME";
#endif

// The archive of ad id, with its page.
Reply adArchiveReply(int id) {
    return archiveReply(zipBytes({{"index.html", "ad " + std::to_string(id)}}));
}

class AdPlayerFolderTest : public PlayerRegistryOf<ServicesTest> {
protected:
    void SetUp() override {
        PlayerRegistryOf::SetUp();
        if (const char* before = std::getenv(kPlayerDataVariable)) {
            dataBefore_ = before;
        }
        ASSERT_EQ(0, setEnvironment(kPlayerDataVariable, dir_ + "/player-data"));
        playerFolder_ = platform::playerAdsFolder();
        machineFolder_ = dir_ + "/machine-ads";
        std::filesystem::create_directories(machineFolder_);
        settings::current.adDir = machineFolder_;
    }

    void TearDown() override {
        if (dataBefore_.empty()) {
            unsetEnvironment(kPlayerDataVariable);
        } else {
            setEnvironment(kPlayerDataVariable, dataBefore_);
        }
        PlayerRegistryOf::TearDown();
    }

    // An ads folder that cannot be made: its parent is a file.
    void blockMachineFolder() {
        writeFile(dir_ + "/blocked", "a file");
        settings::current.adDir = dir_ + "/blocked/ads";
    }

    bool fetch(const ScriptedServer& server, int id) {
        const std::string url =
            "http://127.0.0.1:" + std::to_string(server.port()) + "/" + std::to_string(id) + ".zip";
        return newAd(id, url)->download();
    }

    std::string dataBefore_;
    std::string playerFolder_;
    std::string machineFolder_;
};

TEST_F(AdPlayerFolderTest, UnwritableMachineFolderSendsAdsToThePlayersOwnRecordedForThePlayer) {
    blockMachineFolder();
    asPlayer();
    ScriptedServer server({adArchiveReply(6), adArchiveReply(7)});

    ASSERT_TRUE(fetch(server, 6));
    EXPECT_EQ(playerFolder_, settings::current.userAdDir);
    EXPECT_EQ(textValue(playerFolder_), value(kOrvak, "useraddir"));
    ASSERT_TRUE(fetch(server, 7));
    // Whole ads only, and no fetch folder left behind.
    EXPECT_EQ((Tree{"6/", "6/index.html", "7/", "7/index.html"}), treeOf(playerFolder_));
    EXPECT_EQ(playerFolder_, ads::folderHoldingAd(7));

    // Another process of the player's reads the choice with the settings.
    settings::current.userAdDir.clear();
    ads::loadSettings();
    EXPECT_EQ(playerFolder_, settings::current.userAdDir);
    EXPECT_EQ(playerFolder_, ads::folderHoldingAd(6));

    asAdministrator();
    EXPECT_EQ(RawValue(), value(kOrvak, "useraddir"));
}

TEST_F(AdPlayerFolderTest, TheMachinesAdsStayVisibleAndTheirFilesStay) {
    writeFile(machineFolder_ + "/5/index.html", "ad 5");
    settings::current.userAdDir = playerFolder_;
    asPlayer();
    ScriptedServer server({adArchiveReply(6)});

    EXPECT_EQ(machineFolder_, ads::folderHoldingAd(5));
    EXPECT_TRUE(fetch(server, 5));
    ASSERT_TRUE(fetch(server, 6));
    EXPECT_EQ(playerFolder_, ads::folderHoldingAd(6));
    EXPECT_EQ((Tree{"5/", "5/index.html"}), treeOf(machineFolder_));

    newAd(6, "")->deleteFiles();
    EXPECT_EQ(Tree{}, treeOf(playerFolder_));
    EXPECT_EQ("", ads::folderHoldingAd(6));
}

TEST_F(AdPlayerFolderTest, AWritableMachineFolderIsUsedAndNothingIsRecorded) {
    asPlayer();
    ScriptedServer server({adArchiveReply(6)});

    ASSERT_TRUE(fetch(server, 6));
    EXPECT_EQ((Tree{"6/", "6/index.html"}), treeOf(machineFolder_));
    EXPECT_FALSE(std::filesystem::exists(playerFolder_));
    EXPECT_EQ("", settings::current.userAdDir);
    EXPECT_EQ(RawValue(), value(kOrvak, "useraddir"));
}

// A store every player shares must not send them all to one player's folder: this process
// uses its player's folder, and the store does not name it.
TEST_F(AdPlayerFolderTest, AStoreSharedByEveryPlayerDoesNotRecordOnePlayersFolder) {
    blockMachineFolder();
    ScriptedServer server({adArchiveReply(6)});

    ASSERT_TRUE(fetch(server, 6));
    EXPECT_EQ(playerFolder_, ads::folderHoldingAd(6));
    EXPECT_EQ(RawValue(), value(kOrvak, "useraddir"));
}

}  // namespace
}  // namespace fenwix_test
