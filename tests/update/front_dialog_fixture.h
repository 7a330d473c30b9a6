// The front dialog as a game meets it: a game's texts and settings, a check that is due, the
// game played in a process of its own, and the means to read and press the dialog's controls.
#ifndef FENWIX_TESTS_UPDATE_FRONT_DIALOG_FIXTURE_H
#define FENWIX_TESTS_UPDATE_FRONT_DIALOG_FIXTURE_H

#include "tests/ui/frame_fixture.h"

#include "settings/Settings.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SelfProcess.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"
#include "update/FrontDialog.h"

#include <ctime>
#include <set>

namespace fenwix_test {

namespace fx = orvak::fenwix;
using std::chrono::seconds;
using Texts = std::multiset<std::string>;

constexpr int kGame = 42;
constexpr const char* kDialogTitle = "Welcome to Sample Game";
const std::string kHead = "HTTP/1.1 200 OK\r\n\r\n";
const std::string kUpdate =
    kHead + "CheckDownloadableUpdate\r\nTRUE\r\n2.0\r\n1\r\nBug fixes\r\n0\r\n";
const std::string kNoUpdate = kHead + "CheckDownloadableUpdate\r\nfalse\r\n1.0\r\n0\r\n";

// The game's string table: every index the dialog reads has a text of its own.
inline std::vector<std::string> gameTexts() {
    std::vector<std::string> texts(35);
    texts[0] = "Sample Game";
    texts[1] = "Welcome to ";
    texts[2] = "Version %s is out. ";
    texts[3] = " Get it now.";
    texts[4] = " Get it before you play.";
    texts[10] = "Close";
    texts[12] = "Later";
    texts[13] = "Update page";
    texts[15] = "Check now";
    texts[16] = "Cancel";
    texts[17] = "Continue";
    texts[22] = "Sample Game looks for updates every %d days.";
    texts[23] = "Sample Game looks for an update now.";
    texts[24] = "Looking for updates...";
    texts[25] = "You have the latest version.";
    texts[26] = "You have the latest version; the game ends here.";
    texts[27] = "The update service could not be reached.";
    texts[28] = "The update service could not be reached; the game ends here.";
    texts[33] = "12";
    texts[34] = "30";
    return texts;
}

// The settings every game of these tests runs with; the update service's port is the test's.
inline void useGameSettings(const std::string& folder) {
    settings::current.updateHost = "127.0.0.1";
    settings::current.updateServlet = "/update";
    settings::current.updateUrl = "http://127.0.0.1/page";
    settings::current.adDir = folder + "/ads";
}

class FrontDialogTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        useGameSettings(dir_);
        makeCheckDue();
        for (std::string& text : texts) {
            table.push_back(text.data());
        }
    }

    // The game's record, last checked 8 days ago with a check every 7 days.
    static void makeCheckDue() {
        fx::GameRegistryInfo record(kGame);
        record.setGameSetID(12);
        record.setSkinnedGameID(34);
        record.setVersion("1.0");
        record.setCheckDays(7);
        record.setLastCheckDate(std::time(nullptr) - 8 * 24 * 3600);
        record.writeToRegistry();
    }

    // Starts the game in a child process: its init opens the dialog, driver plays the player
    // here, and the child's exit status comes back: 0 when the dialog ended the process, 3 when
    // init returned and the game went on. Each game is a process of its own, as the dialog's
    // window class is made once per process.
    int playInChild(bool checkOnly, const std::function<void(unsigned long window)>& driver) {
        makeCheckDue();
        SelfProcess game(
            "FrontDialogGame.DISABLED_Play",
            {"FENWIX_TEST_GAME_STORE=" + dir_,
             std::string("FENWIX_TEST_GAME_CHECK_ONLY=") + (checkOnly ? "1" : "0"),
             "FENWIX_TEST_GAME_UPDATE_PORT=" + std::to_string(settings::current.updatePort)});
        const unsigned long window = waitForWindow(kDialogTitle, seconds(30));
        EXPECT_NE(window, 0u);
        if (window != 0) {
            driver(window);
        } else {
            game.kill();
        }
        return game.wait();
    }

    // Waits until the visible controls show exactly these texts (the logo and the line have
    // none) and tells whether they came.
    bool showing(unsigned long window, const Texts& expected) {
        Texts shown;
        const bool came = eventually([&] {
            shown.clear();
            for (const ChildWindow& child : viewableChildren(window)) {
                shown.insert(child.name);
            }
            return shown == expected;
        });
        EXPECT_EQ(shown, expected);
        return came;
    }

    // Clicks the visible control that shows text.
    void click(unsigned long window, const std::string& text) {
        const WindowGeometry place = windowGeometry(window);
        for (const ChildWindow& child : viewableChildren(window)) {
            if (child.name == text) {
                clickAt(place.x + child.x + child.width / 2, place.y + child.y + child.height / 2);
                return;
            }
        }
        ADD_FAILURE() << "no visible control shows " << text;
    }

    // While the check runs: the activity picture has no text either.
    static Texts checking() { return {"Sample Game", "", "", "Looking for updates...", "Cancel"}; }

    // The first state of a game that is not only checking.
    Texts ready() const {
        return {"Sample Game", "", "Sample Game looks for updates every 7 days.", "Later",
                "Check now"};
    }

    Desktop desktop;
    std::vector<std::string> texts = gameTexts();
    std::vector<char*> table;
};

}  // namespace fenwix_test

#endif
