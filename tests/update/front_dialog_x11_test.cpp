// The front dialog where only Linux has the means to watch it: without a display, and opening
// the update page through the browser stand-ins, which are Linux programs.
#include "tests/update/front_dialog_fixture.h"

#include "tests/support/x11/BrowserStandIn.h"

#include <algorithm>

namespace fenwix_test {
namespace {

TEST_F(FrontDialogTest, NoDialogWithoutADisplay) {
    ScopedEnv noDisplay("DISPLAY", std::nullopt);
    fx::Fenwix service;
    // Would open the dialog; without a display init goes on at once.
    service.init(kGame, nullptr, nullptr, table.data(), true);
    EXPECT_FALSE(update::dialogClosed);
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

}  // namespace
}  // namespace fenwix_test
