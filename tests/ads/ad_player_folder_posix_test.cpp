// A player whom Linux itself refuses the machine's ads folder: the folder is root's, mode 0755,
// and the player a user of their own (uid 65534) in a process started afresh as root and then
// made the player, over an overlay of their own. Needs root, to lay the folders out as an
// installer does and to become the player.
// The Windows tests run as one user whom Wine lets write everything.
#include "ads/AdFolder.h"
#include "ads/AdRecord.h"
#include "platform/Files.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/PlayerRegistry.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SelfProcess.h"
#include "tests/support/ServicesTest.h"

#include <grp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;

constexpr uid_t kPlayer = 65534;
// Names the folder the installer laid out for the player's process.
constexpr char kLaidOut[] = "FENWIX_TEST_PLAYER_FOLDERS";

// Run only as the player's process, which becomes the player before it touches anything.
TEST(AdPlayerFolderAsPlayer, DISABLED_FetchesWhereThePlayerMayWrite) {
    const char* laidOut = std::getenv(kLaidOut);
    ASSERT_NE(nullptr, laidOut);
    const std::string root = laidOut;
    ASSERT_EQ(0, ::setgroups(0, nullptr));
    ASSERT_EQ(0, ::setresgid(kPlayer, kPlayer, kPlayer));
    ASSERT_EQ(0, ::setresuid(kPlayer, kPlayer, kPlayer));
    // Changing users makes a process undumpable; the leak check of sanitizer builds needs it
    // dumpable.
    ASSERT_EQ(0, ::prctl(PR_SET_DUMPABLE, 1));
    ASSERT_EQ(0, ::setenv("XDG_DATA_HOME", (root + "/player/data").c_str(), 1));
    platform::selectRegistry({root + "/player/overlay.db", true, root + "/registry.db"});
    settings::current.adDir = root + "/machine-ads";
    ScriptedServer server({archiveReply(zipBytes({{"index.html", "ad 6"}}))});

    EXPECT_TRUE(newAd(5, "")->download());
    ASSERT_TRUE(
        newAd(6, "http://127.0.0.1:" + std::to_string(server.port()) + "/6.zip")->download());
    EXPECT_EQ(platform::playerAdsFolder(), ads::folderHoldingAd(6));
    EXPECT_EQ(root + "/machine-ads", ads::folderHoldingAd(5));
}

class AdPlayerFolderLinuxTest : public PlayerRegistryOf<ServicesTest> {};

TEST_F(AdPlayerFolderLinuxTest, APlayerRefusedTheMachinesFolderFetchesIntoTheirOwn) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "laying out root's folders and becoming the player need root";
    }
    // What the installer leaves: the machine store and the ads folder, root's and readable by
    // everyone; the player's home is the player's.
    ASSERT_EQ(0, ::chmod(dir_.c_str(), 0755));
    setText("SOFTWARE\\Orvak", "updatehost", "updates.example");
    writeFile(dir_ + "/machine-ads/5/index.html", "ad 5");
    ASSERT_EQ(0, ::chmod((dir_ + "/registry.db").c_str(), 0644));
    ASSERT_EQ(0, ::mkdir((dir_ + "/player").c_str(), 0755));
    ASSERT_EQ(0, ::chown((dir_ + "/player").c_str(), kPlayer, kPlayer));

    SelfProcess player("AdPlayerFolderAsPlayer.DISABLED_FetchesWhereThePlayerMayWrite",
                       {std::string(kLaidOut) + "=" + dir_});
    EXPECT_EQ(0, player.wait());

    const std::string own = dir_ + "/player/data/orvak/ads";
    EXPECT_EQ((Tree{"6/", "6/index.html"}), treeOf(own));
    EXPECT_EQ((Tree{"5/", "5/index.html"}), treeOf(dir_ + "/machine-ads"));
    EXPECT_EQ(RawValue(), value("SOFTWARE\\Orvak", "useraddir"));
    platform::selectRegistry({dir_ + "/player/overlay.db", false, ""});
    EXPECT_EQ(textValue(own), value("SOFTWARE\\Orvak", "useraddir"));
}

}  // namespace
}  // namespace fenwix_test
