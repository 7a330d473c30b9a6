// The front dialog as a game meets it: Fenwix::init opens it, the player clicks and types, and
// init returns or the process ends.
#include "tests/update/front_dialog_fixture.h"

#include <cstdlib>
#include <future>

namespace fenwix_test {
namespace {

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

TEST_F(FrontDialogTest, NoDialogWhenTheCheckIsNotDue) {
    fx::GameRegistryInfo record(kGame);
    record.readFromRegistry();
    record.setLastCheckDate(std::time(nullptr) - 3600);
    record.writeToRegistry();
    fx::Fenwix service;
    // Comes back at once: no dialog waits for a player.
    service.init(kGame, nullptr, nullptr, table.data(), false);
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

// The game that playInChild starts: its init opens the dialog; exit status 3 says init returned.
TEST(FrontDialogGame, DISABLED_Play) {
    const char* store = std::getenv("FENWIX_TEST_GAME_STORE");
    ASSERT_NE(store, nullptr);
#ifndef _WIN32
    // On Windows the machine store is the registry both processes share.
    platform::selectRegistry({std::string(store) + "/registry.db", true, ""});
#endif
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
    std::_Exit(3);
}

}  // namespace
}  // namespace fenwix_test
