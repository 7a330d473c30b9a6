// The Yes/No prompt on either host: how a player answers it, and what it shows.
#include "tests/ui/prompt_fixture.h"

#include "tests/ui/host_look.h"

namespace fenwix_test {
namespace {

// Opens the real prompt once for each way of answering and once more to inspect its pixels. Both
// tests hand ask() a callback that receives the window when it is up; the callback has to cause an
// answer, because ask() then blocks on the result. The first test compares that result with its
// table, while the second takes a screenshot before it dismisses the prompt.
TEST_F(PromptTest, AnswersComeFromKeysClicksAndTheCloseBox) {
    struct Case {
        const char* how;
        std::function<void(unsigned long)> answer;
        bool yes;
    };
    const Case cases[] = {
        {"Enter presses the default", [](unsigned long) { pressKey("Return"); }, true},
        {"Space presses the focused Yes", [](unsigned long) { pressKey("space"); }, true},
        {"y", [](unsigned long) { pressKey("y"); }, true},
        {"Escape", [](unsigned long) { pressKey("Escape"); }, false},
        {"n", [](unsigned long) { pressKey("n"); }, false},
        {"close box", [](unsigned long window) { requestClose(window); }, false},
        {"click on Yes", [](unsigned long window) { clickButton(window, true); }, true},
        {"click on No", [](unsigned long window) { clickButton(window, false); }, false},
        {"Tab to No, then Enter",
         [](unsigned long) {
             // Yes holds the focus at first, so a single Tab reaches No and Return presses the
             // focused button instead of the default.
             pressKey("Tab");
             pressKey("Return");
         },
         false},
    };
    // ask() waits for the old window to go before it returns, so the next row's search by caption
    // cannot find it.
    for (const Case& c : cases) {
        EXPECT_EQ(ask(c.answer), c.yes) << c.how;
    }
}

TEST_F(PromptTest, ShowsTheTextWithItsLinesAndAnErrorSign) {
    const bool yes = ask([](unsigned long window) {
        const WindowGeometry place = windowGeometry(window);
        const Screenshot shot = Screenshot::take();
        // Red of the error sign in the top-left corner.
        int red = 0;
        for (int y = place.y; y < place.y + 48; ++y) {
            for (int x = place.x; x < place.x + 48; ++x) {
                const std::uint32_t p = shot.pixel(x, y);
                // Red sits in bits 16 to 23 and green in bits 8 to 15. 0xFF0000 counts, while
                // white, 0xFFFFFF, fails on its green of 255.
                red += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) < 80 ? 1 : 0;
            }
        }
        EXPECT_GT(red, 200);
        // Two lines of text right of the sign, above the buttons.
        const Screenshot::Box text = shot.boundsOfNot(faceColour(), place.x + 50, place.y,
                                                      place.width - 50, place.height - 40);
        EXPECT_GE(text.height, 20);
        EXPECT_LT(text.x + text.width, place.x + place.width) << "no line is cut off";
        keepScreenshot(shot, "prompt");
        pressKey("Escape");
    });
    EXPECT_FALSE(yes);
}

}  // namespace
}  // namespace fenwix_test
