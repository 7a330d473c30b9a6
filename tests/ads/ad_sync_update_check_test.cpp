// The stand-alone update check against a real nginx that serves the update answer and the ad
// archives (made by the zip tool): the settings come from the store, and the check ends with
// the machine's ads in step with what the answer announces.
#include "ads/Catalogues.h"
#include "fenwix.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/NginxServer.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ads::adRecords;
using Tree = std::vector<std::string>;

const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kServlet = "/fenwix/update";
constexpr unsigned kGame = 42;

// The lines of an update answer, each ended by LF.
std::string lines(std::initializer_list<std::string> all) {
    std::string text;
    for (const std::string& line : all) {
        text += line + "\n";
    }
    return text;
}

class UpdateCheckWithNginx : public AdFolderTest {
protected:
    void SetUp() override {
        AdFolderTest::SetUp();
        setText(kOrvak, "addir", settings::current.adDir);
        setText(kOrvak, "updatehost", "127.0.0.1");
        setDword(kOrvak, "updateport", nginx_.port());
        setText(kOrvak, "updateservlet", kServlet);
        setDword(kOrvak, "addownloadseconds", 60);
        orvak::fenwix::GameRegistryInfo game(kGame);
        game.setGameSetID(12);
        game.setSkinnedGameID(7);
        game.setVersion("1.0.2");
        game.writeToRegistry();
    }

    // The game starts: the settings it gets are those of the store, whatever they were before.
    static void startGame() {
        settings::current.adDir = "/nonexistent";
        settings::current.updateHost = "invalid.example";
        settings::current.updatePort = 1;
        settings::current.updateServlet = "/wrong";
        settings::current.adDownloadSeconds = 0;
        Fenwix_StandAlone_Init(kGame, "", "");
    }

    // An ad's archive laid out as the zip tool writes one (folder entries first), served at
    // /ads/<id>.zip.
    void serveArchive(int id) {
        nginx_.put("/ads/" + std::to_string(id) + ".zip",
                   zipBytes({{"img/", ""},
                             {"img/a.gif", "GIF89a-" + std::to_string(id)},
                             {"index.html", "<html>ad " + std::to_string(id) + "</html>"}}));
    }

    // Ad id as an earlier run left it: its key and its folder, not yet in the catalogue.
    static void storeEarlierAd(int id, const std::string& url) {
        storePresentAd(id, url, "1");
        adRecords().remove(std::to_string(id).c_str());
    }

    NginxServer nginx_;
};

TEST_F(UpdateCheckWithNginx, CheckUpdateUnpacksNewAdsAndRemovesWithdrawnOnes) {
    serveArchive(11);
    serveArchive(13);
    const std::string url11 = nginx_.url("/ads/11.zip");
    const std::string url13 = nginx_.url("/ads/13.zip");
    nginx_.put(kServlet, lines({"CheckDownloadableUpdate", "true", "2.5",  // an update
                                "2", "New levels", "Faster loading",       // its description
                                "3",                                       // ads announced
                                "11", "3 4", url11,                        // new
                                "12", "4", nginx_.url("/ads/12.zip"),      // already here
                                "13", "5 6", url13}));                     // new
    storeEarlierAd(5, "http://old.example/5.zip");
    storeEarlierAd(12, "http://old.example/12.zip");

    startGame();
    ASSERT_EQ((std::vector<std::string>{"12", "5"}), catalogueKeys());
    orvak::morliq::UpdateInformation info = Fenwix_StandAlone_CheckUpdate();

    EXPECT_EQ(1, info.getUpdateResult());
    EXPECT_EQ("2.5", info.getLatestVersion());
    EXPECT_EQ("New levels\nFaster loading", info.getUpdateText());

    EXPECT_EQ((Tree{"ads/", "ads/11/", "ads/11/img/", "ads/11/img/a.gif", "ads/11/index.html",
                    "ads/12/", "ads/12/img/", "ads/12/img/logo.gif", "ads/12/index.html", "ads/13/",
                    "ads/13/img/", "ads/13/img/a.gif", "ads/13/index.html"}),
              treeOf(sandbox_));
    EXPECT_EQ("<html>ad 11</html>", readFile(adFolder(11) + "/index.html"));
    EXPECT_EQ("GIF89a-13", readFile(adFolder(13) + "/img/a.gif"));

    EXPECT_EQ((std::vector<std::string>{"11", "12", "13"}), subkeys(kAdsKey));
    EXPECT_EQ(textValue(url11), value(kAdsKey + "\\11", "filenameurl"));
    EXPECT_EQ(textValue("3 4"), value(kAdsKey + "\\11", "gameids"));
    EXPECT_EQ(textValue(url13), value(kAdsKey + "\\13", "filenameurl"));
    EXPECT_EQ(textValue("5 6"), value(kAdsKey + "\\13", "gameids"));
    EXPECT_EQ(textValue("http://old.example/12.zip"), value(kAdsKey + "\\12", "filenameurl"));

    EXPECT_EQ((std::vector<std::string>{"11", "12", "13"}), catalogueKeys());
    EXPECT_EQ(3, adRecords().size());
    const Counted<ads::AdRecord> ad11 = catalogued("11");
    ASSERT_NE(nullptr, ad11);
    EXPECT_EQ(url11, ad11->getFilenameURL());
    EXPECT_EQ("3 4", ad11->getGameIDs());

    // One request for the answer, one per new archive; none for the ad already here.
    EXPECT_EQ(
        (std::vector<std::string>{"GET " + kServlet + "?s=7&g=12&v=%31%2E%30%2E%32&pid=1 HTTP/1.1",
                                  "GET /ads/11.zip HTTP/1.1", "GET /ads/13.zip HTTP/1.1"}),
        nginx_.requests(3));
}

TEST_F(UpdateCheckWithNginx, AnErrorPageInsteadOfAnAnswerLeavesTheAdsAlone) {
    // Nothing at the servlet's path: nginx answers with its 404 page.
    storeEarlierAd(5, "http://old.example/5.zip");
    startGame();
    const Tree files = treeOf(sandbox_);

    orvak::morliq::UpdateInformation info = Fenwix_StandAlone_CheckUpdate();

    EXPECT_EQ(3, info.getUpdateResult());
    EXPECT_EQ("", info.getLatestVersion());
    EXPECT_EQ(" ", info.getUpdateText());
    EXPECT_EQ(std::vector<std::string>{"5"}, subkeys(kAdsKey));
    EXPECT_EQ(std::vector<std::string>{"5"}, catalogueKeys());
    EXPECT_EQ(files, treeOf(sandbox_));
    EXPECT_EQ(1u, nginx_.requests(1).size());
}

}  // namespace
}  // namespace fenwix_test
