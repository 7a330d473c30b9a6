// The browser's argument list and the address it gets, computed without starting anything.
// Linux's browser arguments; browser_tests holds the Windows browser's tests.
#include "ads/BrowserWindow.h"
#include "tests/support/x11/BrowserStandIn.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using ads::browserArguments;
using ads::pageAddress;

const char* const kBrowser = "/opt/browsers/chromium";

struct ArgumentsCase {
    const char* name;
    const char* url;
    int width;
    int height;
    bool plain;
    int screenWidth;
    int screenHeight;
    // Between the program and the profile arguments.
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& row, std::ostream* out) {
    *out << row.name;
}

class BrowserArguments : public testing::TestWithParam<ArgumentsCase> {
protected:
    ScopedEnv cache_{"XDG_CACHE_HOME", "/var/cache/tester"};
};

TEST_P(BrowserArguments, SizeCentreAndStyle) {
    const ArgumentsCase& row = GetParam();
    const std::vector<std::string> profile = {"--user-data-dir=/var/cache/tester/orvak/browser",
                                              "--no-first-run"};
    EXPECT_EQ(concat(concat({kBrowser}, row.expected), profile),
              browserArguments(kBrowser, row.url, row.width, row.height, row.plain, row.screenWidth,
                               row.screenHeight));
}

// The outer window is the page plus a frame of 4 on every side and a caption of 19; each half
// is truncated before the subtraction.
INSTANTIATE_TEST_SUITE_P(
    Rows, BrowserArguments,
    testing::Values(
        ArgumentsCase{"centred",
                      "http://x/",
                      640,
                      480,
                      true,
                      1024,
                      768,
                      {"--app=http://x/", "--window-size=648,507", "--window-position=188,131"}},
        ArgumentsCase{"default_ad_size",
                      "http://x/",
                      560,
                      345,
                      true,
                      1024,
                      768,
                      {"--app=http://x/", "--window-size=568,372", "--window-position=228,198"}},
        // (1024 - 569) / 2 would give 227.
        ArgumentsCase{"halves_truncated_before_subtracting",
                      "http://x/",
                      561,
                      345,
                      true,
                      1024,
                      768,
                      {"--app=http://x/", "--window-size=569,372", "--window-position=228,198"}},
        ArgumentsCase{"larger_than_the_screen_gets_a_negative_position",
                      "http://x/",
                      1200,
                      900,
                      true,
                      800,
                      600,
                      {"--app=http://x/", "--window-size=1208,927", "--window-position=-204,-163"}},
        ArgumentsCase{"normal_window_placed_too",
                      "http://x/",
                      640,
                      480,
                      false,
                      1024,
                      768,
                      {"http://x/", "--window-size=648,507", "--window-position=188,131"}},
        ArgumentsCase{"one_by_one_is_a_size",
                      "http://x/",
                      1,
                      1,
                      true,
                      1024,
                      768,
                      {"--app=http://x/", "--window-size=9,28", "--window-position=508,370"}},
        ArgumentsCase{"zero_width", "http://x/", 0, 345, true, 1024, 768, {"--app=http://x/"}},
        ArgumentsCase{"zero_height", "http://x/", 560, 0, true, 1024, 768, {"--app=http://x/"}},
        ArgumentsCase{
            "negative_width", "http://x/", -560, 345, true, 1024, 768, {"--app=http://x/"}},
        ArgumentsCase{"no_display", "http://x/", 560, 345, true, 0, 0, {"--app=http://x/"}},
        ArgumentsCase{"normal_window_default_size",
                      "http://u/?s=0&g=0",
                      0,
                      0,
                      false,
                      1024,
                      768,
                      {"http://u/?s=0&g=0"}},
        ArgumentsCase{"local_page",
                      "\\srv\\ads\\9\\index.html?gamesetid=77&r=4",
                      0,
                      0,
                      true,
                      0,
                      0,
                      {"--app=file:///srv/ads/9/index.html?gamesetid=77&r=4"}}),
    [](const testing::TestParamInfo<ArgumentsCase>& info) { return info.param.name; });

struct CacheCase {
    const char* name;
    std::optional<std::string> xdgCacheHome;
    const char* home;
    const char* profile;
};

void PrintTo(const CacheCase& row, std::ostream* out) {
    *out << row.name;
}

class BrowserProfile : public testing::TestWithParam<CacheCase> {};

TEST_P(BrowserProfile, LivesInTheUsersCacheFolder) {
    const CacheCase& row = GetParam();
    ScopedEnv cache("XDG_CACHE_HOME", row.xdgCacheHome);
    ScopedEnv home("HOME", std::string(row.home));
    const std::vector<std::string> arguments =
        browserArguments(kBrowser, "http://x/", 0, 0, false, 0, 0);
    EXPECT_EQ((std::vector<std::string>{kBrowser, "http://x/", row.profile, "--no-first-run"}),
              arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BrowserProfile,
    testing::Values(CacheCase{"xdg_cache_home", "/c", "/home/t",
                              "--user-data-dir=/c/orvak/browser"},
                    CacheCase{"home_cache_without_xdg", std::nullopt, "/home/t",
                              "--user-data-dir=/home/t/.cache/orvak/browser"},
                    CacheCase{"relative_xdg_ignored", "rel", "/home/t",
                              "--user-data-dir=/home/t/.cache/orvak/browser"}),
    [](const testing::TestParamInfo<CacheCase>& info) { return info.param.name; });

struct AddressCase {
    const char* name;
    const char* url;
    const char* address;
};

void PrintTo(const AddressCase& row, std::ostream* out) {
    *out << row.name;
}

class PageAddress : public testing::TestWithParam<AddressCase> {};

TEST_P(PageAddress, LocalPathsBecomeFileUrls) {
    EXPECT_EQ(GetParam().address, pageAddress(GetParam().url));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PageAddress,
    testing::Values(
        AddressCase{"http_unchanged", "http://ads.example/a b/p.jsp?x=1&y=\\",
                    "http://ads.example/a b/p.jsp?x=1&y=\\"},
        AddressCase{"file_url_unchanged", "file:///srv/a%20b.html", "file:///srv/a%20b.html"},
        AddressCase{"absolute_path", "/srv/ads/9/index.html", "file:///srv/ads/9/index.html"},
        AddressCase{"backslashes_space_and_query", "\\srv\\my ads\\9\\index.html?gamesetid=77&r=4",
                    "file:///srv/my%20ads/9/index.html?gamesetid=77&r=4"},
        AddressCase{"mixed_separators", "/srv/ads\\9\\index.html?r=4",
                    "file:///srv/ads/9/index.html?r=4"},
        AddressCase{"reserved_bytes_escaped", "/srv/100%/#1&2/i.html",
                    "file:///srv/100%25/%231%262/i.html"},
        AddressCase{"high_bytes_escaped", "/srv/caf\xC3\xA9/i.html",
                    "file:///srv/caf%C3%A9/i.html"},
        AddressCase{"query_kept_as_given", "/srv/i.html?a=b c&d=%41",
                    "file:///srv/i.html?a=b c&d=%41"}),
    [](const testing::TestParamInfo<AddressCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
