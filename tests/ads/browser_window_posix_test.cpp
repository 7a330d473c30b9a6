// Opening a page: the browser found on PATH is started detached with exact arguments, and
// xdg-open takes over when there is no browser or it cannot be started.
// The stand-ins are Linux programs; browser_tests holds the Windows browser's tests.
#include "ads/BrowserWindow.h"
#include "tests/support/x11/BrowserStandIn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

using ads::openBrowserWindow;

const char* const kAdPage = "\\srv\\ads\\9\\index.html?gamesetid=77&r=4";
const char* const kAdAddress = "file:///srv/ads/9/index.html?gamesetid=77&r=4";

enum class Display { none, virtualScreen, unreachable };

struct StartCase {
    const char* name;
    Display display;
    const char* url;
    int width;
    int height;
    bool plain;
    // Before the profile arguments.
    std::vector<std::string> expected;
};

void PrintTo(const StartCase& row, std::ostream* out) {
    *out << row.name;
}

class BrowserStart : public testing::TestWithParam<StartCase> {
protected:
    BrowserEnvironment env_;
};

TEST_P(BrowserStart, GetsExactlyTheseArguments) {
    const StartCase& row = GetParam();
    if (row.display == Display::virtualScreen && !env_.useVirtualScreen()) {
        GTEST_SKIP() << "no X display can be opened (Xvfb missing)";
    }
    if (row.display == Display::unreachable) {
        env_.display().set(":" + std::to_string(60000 + ::getpid() % 1000));
    }
    openBrowserWindow(row.url, row.width, row.height, row.plain);
    const std::vector<Launch> launches = env_.standIns().settle();
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("chromium", launches[0].program);
    EXPECT_EQ(concat(row.expected, env_.profileArguments()), launches[0].arguments);
}

// The virtual screen is 1024 x 768.
INSTANTIATE_TEST_SUITE_P(
    Rows, BrowserStart,
    testing::Values(StartCase{"plain_window_centred",
                              Display::virtualScreen,
                              kAdPage,
                              560,
                              345,
                              true,
                              {std::string("--app=") + kAdAddress, "--window-size=568,372",
                               "--window-position=228,198"}},
                    StartCase{"normal_window_centred",
                              Display::virtualScreen,
                              "http://x/",
                              640,
                              480,
                              false,
                              {"http://x/", "--window-size=648,507", "--window-position=188,131"}},
                    StartCase{"zero_width_not_placed",
                              Display::virtualScreen,
                              kAdPage,
                              0,
                              345,
                              true,
                              {std::string("--app=") + kAdAddress}},
                    StartCase{"zero_height_not_placed",
                              Display::virtualScreen,
                              kAdPage,
                              560,
                              0,
                              true,
                              {std::string("--app=") + kAdAddress}},
                    StartCase{"no_display_not_placed",
                              Display::none,
                              kAdPage,
                              560,
                              345,
                              true,
                              {std::string("--app=") + kAdAddress}},
                    StartCase{"display_that_cannot_be_opened_not_placed",
                              Display::unreachable,
                              kAdPage,
                              560,
                              345,
                              true,
                              {std::string("--app=") + kAdAddress}},
                    StartCase{"update_page_in_a_normal_window",
                              Display::none,
                              "http://updates.example/page.jsp?s=0&g=0",
                              0,
                              0,
                              false,
                              {"http://updates.example/page.jsp?s=0&g=0"}},
                    StartCase{"local_path_with_space_becomes_file_url",
                              Display::none,
                              "\\srv\\my ads\\9\\index.html?gamesetid=77&r=4",
                              0,
                              0,
                              false,
                              {"file:///srv/my%20ads/9/index.html?gamesetid=77&r=4"}}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

enum class Browser { absentFromPath, notExecutable, failsToStart };

struct FallbackCase {
    const char* name;
    Browser browser;
};

void PrintTo(const FallbackCase& row, std::ostream* out) {
    *out << row.name;
}

class BrowserFallback : public testing::TestWithParam<FallbackCase> {
protected:
    BrowserEnvironment env_;
};

TEST_P(BrowserFallback, XdgOpenGetsTheAddressAlone) {
    const StandIns& standIns = env_.standIns();
    switch (GetParam().browser) {
        case Browser::absentFromPath:
            env_.path().set(standIns.openers());
            break;
        case Browser::notExecutable:
            standIns.install(standIns.browsers(), "chromium", StandIn::notExecutable);
            break;
        case Browser::failsToStart:
            standIns.install(standIns.browsers(), "chromium", StandIn::failsToStart);
            break;
    }
    openBrowserWindow(kAdPage, 560, 345, true);
    const std::vector<Launch> launches = standIns.waitFor(1);
    ASSERT_EQ(1u, launches.size());
    EXPECT_EQ("xdg-open", launches[0].program);
    EXPECT_EQ(std::vector<std::string>{kAdAddress}, launches[0].arguments);
    EXPECT_EQ(1u, standIns.settle().size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BrowserFallback,
    testing::Values(FallbackCase{"no_browser_on_path", Browser::absentFromPath},
                    FallbackCase{"browser_not_executable", Browser::notExecutable},
                    FallbackCase{"browser_fails_to_start", Browser::failsToStart}),
    [](const testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

// The process state letter and parent of pid from /proc; '\0' when it is gone.
char processState(pid_t pid, pid_t* parent) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return '\0';
    }
    // "pid (name) state parent ..."; the name may hold spaces and parentheses.
    const std::size_t close = line.rfind(')');
    char state = '\0';
    std::sscanf(line.c_str() + close + 1, " %c %d", &state, parent);
    return state;
}

TEST(BrowserDetached, NeverAChildOfTheGame) {
    BrowserEnvironment env;
    env.standIns().install(env.standIns().browsers(), "chromium", StandIn::lingering);
    openBrowserWindow("http://x/", 0, 0, false);

    // Nothing is left for the game to reap: the helper between the two is already gone.
    int status = 0;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
    const std::vector<Launch> launches = env.standIns().waitFor(1);
    ASSERT_EQ(1u, launches.size());
    const pid_t browser = launches[0].pid;
    EXPECT_NE(::getpid(), launches[0].parent);

    // Still running: it was not waited for.
    pid_t parent = 0;
    const char running = processState(browser, &parent);
    EXPECT_TRUE(running != '\0' && running != 'Z') << "state " << running;
    EXPECT_NE(::getpid(), parent);

    // Once it ends it is reaped by its new parent, never left as a zombie of this process.
    ASSERT_EQ(0, ::kill(browser, SIGTERM));
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char state = processState(browser, &parent);
    while (state != '\0' && !(state == 'Z' && parent != ::getpid()) &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state = processState(browser, &parent);
    }
    EXPECT_TRUE(state == '\0' || parent != ::getpid()) << "state " << state;
    EXPECT_LE(::waitpid(-1, &status, WNOHANG), 0);
}

}  // namespace
}  // namespace fenwix_test
