#include <gtest/gtest.h>

#include "ui/Font.h"

namespace fenwix_test {
namespace {

TEST(FontHeight, FollowsTheDesktopArithmetic) {
    struct Case {
        double dpi;
        int points;
        int height;
    };
    const Case cases[] = {
        {96, 12, -16},  {96, 9, -12},  {96, 8, -11}, {96, 24, -32},
        {120, 12, -20}, {72, 10, -10}, {96, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::fontHeight(c.dpi, c.points), c.height) << c.dpi << " dpi, " << c.points;
    }
}

}  // namespace
}  // namespace fenwix_test
