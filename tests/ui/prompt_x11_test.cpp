// The prompt as the toolkit draws it on X, and without a display.
#include "tests/ui/prompt_fixture.h"

#include <cstdlib>

namespace fenwix_test {
namespace {

TEST_F(PromptTest, ShowsTheTextWithItsLinesAndAnErrorSign) {
    const bool yes = ask([](unsigned long window) {
        const WindowGeometry place = windowGeometry(window);
        const Screenshot shot = Screenshot::take();
        // Red of the error sign in the top-left corner.
        int red = 0;
        for (int y = place.y; y < place.y + 48; ++y) {
            for (int x = place.x; x < place.x + 48; ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                red += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 ? 1 : 0;
            }
        }
        EXPECT_GT(red, 200);
        // Two lines of text right of the sign, above the buttons.
        const Screenshot::Box text =
            shot.boundsOfNot(0xD4D0C8, place.x + 50, place.y, place.width - 50, place.height - 40);
        EXPECT_GE(text.height, 20);
        EXPECT_LT(text.x + text.width, place.x + place.width) << "no line is cut off";
        if (const char* folder = std::getenv("FENWIX_SCREENSHOTS")) {
            shot.save(std::string(folder) + "/prompt.png");
        }
        pressKey("Escape");
    });
    EXPECT_FALSE(yes);
}

TEST(PromptWithoutDisplay, AnswersNoAtOnce) {
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", ":999", 1);
    EXPECT_FALSE(ui::askYesNo(kPromptCaption, kPromptText));
    unsetenv("DISPLAY");
    EXPECT_FALSE(ui::askYesNo(kPromptCaption, kPromptText));
    if (previous != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace fenwix_test
