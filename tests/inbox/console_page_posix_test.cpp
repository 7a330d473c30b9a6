// The console's page in headless Chromium, served by a real nginx with fenwix-inbox behind it,
// over seeded reports and a seeded log of update checks.
#include "chromium_posix.h"
#include "console_posix_fixture.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

class ConsolePageTest : public testing::Test {
protected:
    ConsolePageTest() : store_(StoreKind::sqlite) {
        seedReports(store_);
        seedChecksLog(store_.folder() + "/checks.log");
        site_ = std::make_unique<InboxSite>(store_, SiteLimits{}, 1, ChecksLogOption::on);
    }

    std::string pageUrl() const { return site_->nginx().url("/console/"); }

    TestStore store_;
    std::unique_ptr<InboxSite> site_;
};

TEST_F(ConsolePageTest, ShowsTheSeededReportsAndVersionsWithoutConsoleMessages) {
    const ChromiumRun run = runChromium(pageUrl(), {"--dump-dom"}, store_.folder());
    EXPECT_EQ("", joined(consoleMessages(run.log)));
    const std::string& dom = run.output;
    EXPECT_NE(std::string::npos, dom.find("data-state=\"ready\"")) << dom;
    for (const char* shown : {
             "Game set 12",
             "5 reports in 3 groups.",
             "Game set 99",
             "No game set given",
             "Access violation at 0x0040a1f2 in round 3",
             "2027-01-01T08:00:00Z",
             "2027-01-02T10:00:00Z",
             "Out of memory loading sprites.dat",
             "Division by zero in scoring",
             "hello world",
             "Orvak debug report",
             "Counted from ",
             "10 lines, 2 of them malformed and left out.",
             "Game set 70",
             "7 update checks by 2 versions",
             "Game set 71",
             "2.0.5",
         }) {
        EXPECT_NE(std::string::npos, dom.find(shown)) << shown;
    }
    // The hostile report is text on the page: its markup escaped, nothing of it run.
    EXPECT_NE(std::string::npos, dom.find("&lt;img src=x onerror=")) << dom;
    EXPECT_EQ(std::string::npos, dom.find("<img")) << dom;
    EXPECT_EQ(std::string::npos, dom.find("<script>document.title")) << dom;
    EXPECT_NE(std::string::npos, dom.find("<title>fenwix console</title>"));
}

// The screenshot of docs/console.png: FENWIX_SCREENSHOTS names the folder it goes to.
TEST_F(ConsolePageTest, Screenshot) {
    const char* folder = std::getenv("FENWIX_SCREENSHOTS");
    const std::string path =
        (folder != nullptr ? std::string(folder) : store_.folder()) + "/console.png";
    const ChromiumRun run = runChromium(
        pageUrl(), {"--screenshot=" + path, "--window-size=1280,3300", "--hide-scrollbars"},
        store_.folder());
    EXPECT_EQ("", joined(consoleMessages(run.log)));
    EXPECT_EQ("\x89PNG", readWhole(path).substr(0, 4));
}

// Without its data the page says so and logs it, which is also what shows that the other test
// would see a message of the page's console.
TEST_F(ConsolePageTest, DataThatCannotBeReadAreShownAndLogged) {
    ::kill(site_->worker(), SIGKILL);
    site_->reapWorker();
    const ChromiumRun run = runChromium(pageUrl(), {"--dump-dom"}, store_.folder());
    EXPECT_NE(std::string::npos, run.output.find("data-state=\"failed\"")) << run.output;
    EXPECT_NE(std::string::npos, run.output.find("The console's data cannot be read"))
        << run.output;
    EXPECT_NE(std::string::npos, joined(consoleMessages(run.log)).find("fenwix console: "))
        << run.log;
}

}  // namespace
}  // namespace fenwix_test
