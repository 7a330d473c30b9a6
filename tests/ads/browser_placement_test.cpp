// Where the browser window goes for a page size, with the frame and screen given rather than the
// machine's, and which addresses count as URLs.
#include "ads/BrowserWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace fenwix_test {
namespace {

using ads::windowPlacement;
using ads::WindowPlacement;

struct PlacementCase {
    const char* name;
    platform::WindowFrame frame;
    int width;
    int height;
    int screenWidth;
    int screenHeight;
    std::optional<WindowPlacement> expected;
};

void PrintTo(const PlacementCase& row, std::ostream* out) {
    *out << row.name;
}

class BrowserPlacement : public testing::TestWithParam<PlacementCase> {};

TEST_P(BrowserPlacement, OuterSizeCentred) {
    const PlacementCase& row = GetParam();
    const std::optional<WindowPlacement> placement =
        windowPlacement(row.frame, row.width, row.height, row.screenWidth, row.screenHeight);
    ASSERT_EQ(row.expected.has_value(), placement.has_value());
    if (placement) {
        EXPECT_EQ(row.expected->left, placement->left);
        EXPECT_EQ(row.expected->top, placement->top);
        EXPECT_EQ(row.expected->width, placement->width);
        EXPECT_EQ(row.expected->height, placement->height);
    }
}

constexpr platform::WindowFrame kClassic{4, 4, 19};

INSTANTIATE_TEST_SUITE_P(
    Rows, BrowserPlacement,
    testing::Values(
        PlacementCase{"classic_frame", kClassic, 640, 480, 1024, 768,
                      WindowPlacement{188, 131, 648, 507}},
        // Width and height take their own frame metric.
        PlacementCase{
            "uneven_frame", {8, 3, 23}, 640, 480, 1024, 768, WindowPlacement{184, 130, 656, 509}},
        // (1024 - 569) / 2 would give 227, (768 - 373) / 2 would give 197.
        PlacementCase{"halves_truncated_before_subtracting", kClassic, 561, 346, 1024, 768,
                      WindowPlacement{228, 198, 569, 373}},
        PlacementCase{"odd_screen", kClassic, 640, 480, 1023, 767,
                      WindowPlacement{187, 130, 648, 507}},
        PlacementCase{"larger_than_the_screen", kClassic, 1200, 900, 800, 600,
                      WindowPlacement{-204, -163, 1208, 927}},
        PlacementCase{"one_by_one", kClassic, 1, 1, 1024, 768, WindowPlacement{508, 370, 9, 28}},
        PlacementCase{"zero_width", kClassic, 0, 480, 1024, 768, std::nullopt},
        PlacementCase{"zero_height", kClassic, 640, 0, 1024, 768, std::nullopt},
        PlacementCase{"negative_width", kClassic, -640, 480, 1024, 768, std::nullopt},
        PlacementCase{"negative_height", kClassic, 640, -480, 1024, 768, std::nullopt}),
    [](const testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

struct SchemeCase {
    const char* name;
    const char* url;
    bool unchanged;
};

void PrintTo(const SchemeCase& row, std::ostream* out) {
    *out << row.name;
}

class AddressScheme : public testing::TestWithParam<SchemeCase> {};

// Whatever is not a URL becomes a file URL, which can never pass for a browser option.
TEST_P(AddressScheme, OnlyASchemeKeepsTheAddress) {
    const SchemeCase& row = GetParam();
    const std::string address = ads::pageAddress(row.url);
    if (row.unchanged) {
        EXPECT_EQ(row.url, address);
    } else {
        EXPECT_EQ(0u, address.rfind("file://", 0)) << address;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AddressScheme,
    testing::Values(SchemeCase{"http", "http://x/p?a=b", true},
                    SchemeCase{"scheme_with_digits_and_signs", "svn+ssh.2-x://h/p", true},
                    SchemeCase{"option_with_a_scheme_inside", "--gpu-launcher=calc://x", false},
                    SchemeCase{"dash_before_the_scheme", "-http://x/", false},
                    SchemeCase{"scheme_after_a_path", "/srv/ads/x://y", false},
                    SchemeCase{"drive_letter", "C://ads/9/index.html", false},
                    SchemeCase{"digit_first", "9p://x", false}),
    [](const testing::TestParamInfo<SchemeCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
