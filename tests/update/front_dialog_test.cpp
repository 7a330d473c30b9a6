// The front dialog as a game meets it: Fenwix::init opens it, the player clicks and types, and
// init returns or the process ends.
#include "tests/ui/frame_fixture.h"

#include "settings/Settings.h"
#include "tests/support/BrowserStandIn.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/SelfProcess.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"
#include "update/FrontDialog.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <future>
#include <set>

namespace fenwix_test {
namespace {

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
std::vector<std::string> gameTexts() {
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
void useGameSettings(const std::string& folder) {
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

    XvfbServer server;
    std::vector<std::string> texts = gameTexts();
    std::vector<char*> table;
};

TEST_F(FrontDialogTest, OpensInItsFirstStateAndLaterLetsTheGameGoOn) {
    fx::Fenwix service;
    auto init = std::async(std::launch::async,
                           [&] { service.init(kGame, nullptr, nullptr, table.data(), false); });
    const unsigned long window = waitForWindow(kDialogTitle, seconds(10));
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(showing(window, ready()));
    // Placed by the layout rules: a 480 x 300 client area in the middle of the screen, later at
    // the left and check at the right, both standing 30 pixels above the bottom.
    const WindowGeometry client = windowGeometry(window);
    EXPECT_EQ(client.width, 480);
    EXPECT_EQ(client.height, 300);
    EXPECT_EQ(client.x, 1024 / 2 - 486 / 2 + 3);
    for (const ChildWindow& child : viewableChildren(window)) {
        if (child.name == "Later") {
            EXPECT_EQ(child.x, 10);
            EXPECT_EQ(child.y + child.height, 300 - 30);
        } else if (child.name == "Check now") {
            EXPECT_EQ(child.x + child.width, 470);
            EXPECT_EQ(child.y + child.height, 300 - 30);
        }
    }
    EXPECT_EQ(init.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "init waits for the player";
    click(window, "Later");
    EXPECT_EQ(init.wait_for(seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waitForWindowGone(kDialogTitle, seconds(5)));
    EXPECT_TRUE(update::continueGame);
    // The record stored the time of asking.
    fx::GameRegistryInfo stored(kGame);
    stored.readFromRegistry();
    EXPECT_GE(stored.getLastCheckDate(), std::time(nullptr) - 60);
}

TEST_F(FrontDialogTest, NoDialogWhenTheCheckIsNotDueOrThereIsNoDisplay) {
    {
        fx::GameRegistryInfo record(kGame);
        record.readFromRegistry();
        record.setLastCheckDate(std::time(nullptr) - 3600);
        record.writeToRegistry();
        fx::Fenwix service;
        service.init(kGame, nullptr, nullptr, table.data(), false);
    }
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    fx::Fenwix service;
    // Would open the dialog; without a display init goes on at once.
    service.init(kGame, nullptr, nullptr, table.data(), true);
    EXPECT_FALSE(update::dialogClosed);
}

TEST_F(FrontDialogTest, EachStateLeadsWhereThePlayerExpects) {
    struct Case {
        const char* name;
        bool checkOnly;
        std::vector<Reply> answers;
        // After the first state and a click on the check button (when the answer list is not
        // empty): what the dialog shows, then what the player does, and how the game goes on.
        Texts shown;
        std::function<void(unsigned long)> then;
        int exitStatus;
    };
    auto clicking = [this](const char* text) {
        return [this, text](unsigned long window) { click(window, text); };
    };
    auto pressing = [](const char* key) { return [key](unsigned long) { pressKey(key); }; };
    const Texts checkOnlyReady{"Sample Game", "", "Sample Game looks for an update now.",
                               "Check now"};
    const Case cases[] = {
        {"update, continue",
         false,
         {Reply::bytes(kUpdate)},
         {"Sample Game", "", "Version 2.0 is out. Bug fixes Get it now.", "Update page",
          "Continue"},
         clicking("Continue"),
         3},
        {"no update, Enter presses continue",
         false,
         {Reply::bytes(kNoUpdate)},
         {"Sample Game", "", "You have the latest version.", "Continue"},
         pressing("Return"),
         3},
        {"error, continue",
         false,
         {Reply::closeAtOnce()},
         {"Sample Game", "", "The update service could not be reached.", "Continue"},
         clicking("Continue"),
         3},
        {"check only: update, cancel ends",
         true,
         {Reply::bytes(kUpdate)},
         {"Sample Game", "", "Version 2.0 is out. Bug fixes Get it before you play.", "Update page",
          "Cancel"},
         clicking("Cancel"),
         0},
        {"check only: no update, close ends",
         true,
         {Reply::bytes(kNoUpdate)},
         {"Sample Game", "", "You have the latest version; the game ends here.", "Close"},
         clicking("Close"),
         0},
        {"check only: error",
         true,
         {Reply::closeAtOnce()},
         {"Sample Game", "", "The update service could not be reached; the game ends here.",
          "Close"},
         pressing("Return"),
         0},
        {"check only: first state, Enter checks, cancel while checking ends",
         true,
         {Reply::never()},
         checking(),
         clicking("Cancel"),
         0},
        {"close box in the first state ends",
         false,
         {},
         {},
         [](unsigned long window) { requestClose(window); },
         0},
        {"close box while checking ends",
         false,
         {Reply::never()},
         checking(),
         [](unsigned long window) { requestClose(window); },
         0},
        {"check only: close box ends",
         true,
         {},
         {},
         [](unsigned long window) { requestClose(window); },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto updates = std::make_unique<ScriptedServer>(c.answers);
        settings::current.updatePort = updates->port();
        const int status = playInChild(c.checkOnly, [&](unsigned long window) {
            showing(window, c.checkOnly ? checkOnlyReady : ready());
            if (!c.answers.empty()) {
                pressKey("Return");
                showing(window, c.shown);
            }
            c.then(window);
        });
        EXPECT_EQ(status, c.exitStatus);
    }
}

TEST_F(FrontDialogTest, CancelGoesBackToTheFirstStateAndDropsTheLateResult) {
    // The first check never gets its answer until the server goes; the second gets no update.
    auto updates = std::make_unique<ScriptedServer>(std::vector<Reply>{Reply::never()});
    settings::current.updatePort = updates->port();
    fx::Fenwix service;
    auto init = std::async(std::launch::async,
                           [&] { service.init(kGame, nullptr, nullptr, table.data(), false); });
    const unsigned long window = waitForWindow(kDialogTitle, seconds(10));
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(showing(window, ready()));
    click(window, "Check now");
    ASSERT_TRUE(showing(window, checking()));
    click(window, "Cancel");
    EXPECT_TRUE(showing(window, ready()));
    // The abandoned check now fails; its result must not reach the dialog.
    updates.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(showing(window, ready()));
    // Trying again works.
    ScriptedServer second({Reply::bytes(kNoUpdate)});
    settings::current.updatePort = second.port();
    pressKey("Return");
    EXPECT_TRUE(showing(window, {"Sample Game", "", "You have the latest version.", "Continue"}));
    click(window, "Continue");
    EXPECT_EQ(init.wait_for(seconds(10)), std::future_status::ready);
}

TEST_F(FrontDialogTest, LeavingWhileAnAbandonedCheckStillRunsIsSafe) {
    ScriptedServer updates({Reply::never()});
    settings::current.updatePort = updates.port();
    {
        fx::Fenwix service;
        auto init = std::async(std::launch::async,
                               [&] { service.init(kGame, nullptr, nullptr, table.data(), false); });
        const unsigned long window = waitForWindow(kDialogTitle, seconds(10));
        ASSERT_NE(window, 0u);
        click(window, "Check now");
        ASSERT_TRUE(showing(window, checking()));
        click(window, "Cancel");
        ASSERT_TRUE(showing(window, ready()));
        click(window, "Later");
        EXPECT_EQ(init.wait_for(seconds(10)), std::future_status::ready);
    }
    // The dialog and the service are gone; the worker still waits for its answer and ends when
    // the server closes its connection (at the end of this test), touching nothing freed.
}

TEST_F(FrontDialogTest, UpdatePageOpensTheGamesPageAndEndsTheProcess) {
    TempFolder folder("fenwix-front");
    StandIns standIns(folder.path());
    standIns.install(standIns.openers(), "xdg-open", StandIn::recording);
    standIns.install(standIns.browsers(), "chromium", StandIn::recording);
    ScopedEnv path("PATH", standIns.browsers() + ":" + standIns.openers() + ":/usr/bin:/bin");
    ScriptedServer updates({Reply::bytes(kUpdate)});
    settings::current.updatePort = updates.port();
    const int status = playInChild(false, [&](unsigned long window) {
        showing(window, ready());
        click(window, "Check now");
        showing(window, {"Sample Game", "", "Version 2.0 is out. Bug fixes Get it now.",
                         "Update page", "Continue"});
        // The update page is the default now.
        pressKey("Return");
    });
    EXPECT_EQ(status, 0);
    const std::vector<Launch> launches = standIns.waitFor(1);
    ASSERT_EQ(launches.size(), 1u);
    const std::vector<std::string>& arguments = launches[0].arguments;
    EXPECT_NE(std::find(arguments.begin(), arguments.end(), "http://127.0.0.1/page?s=34&g=12"),
              arguments.end())
        << testing::PrintToString(arguments);
}

// The game that playInChild starts: its init opens the dialog; exit status 3 says init returned.
TEST(FrontDialogGame, DISABLED_Play) {
    const char* store = std::getenv("FENWIX_TEST_GAME_STORE");
    ASSERT_NE(store, nullptr);
    platform::selectRegistry({std::string(store) + "/registry.db", true, ""});
    resetSharedState();
    useGameSettings(store);
    settings::current.updatePort = std::atoi(std::getenv("FENWIX_TEST_GAME_UPDATE_PORT"));
    std::vector<std::string> texts = gameTexts();
    std::vector<char*> table;
    for (std::string& text : texts) {
        table.push_back(text.data());
    }
    fx::Fenwix service;
    service.init(kGame, nullptr, nullptr, table.data(),
                 std::string(std::getenv("FENWIX_TEST_GAME_CHECK_ONLY")) == "1");
    _exit(3);
}

}  // namespace
}  // namespace fenwix_test
