#include <gtest/gtest.h>

#include "tests/support/XServer.h"
#include "ui/Prompt.h"

#include <cstdlib>
#include <future>

namespace fenwix_test {
namespace {

using std::chrono::seconds;

constexpr const char* kCaption = "Fatal exception.";
constexpr const char* kText =
    "Something went wrong with the program.\nWould you like to send the error report?";

class PromptTest : public ::testing::Test {
protected:
    // Asks on another thread, answers with answer once the prompt is up, and gives the result.
    bool ask(const std::function<void(unsigned long window)>& answer) {
        auto asked = std::async(std::launch::async, [] { return ui::askYesNo(kCaption, kText); });
        const unsigned long window = waitForWindow(kCaption, seconds(10));
        EXPECT_NE(window, 0u) << "the prompt's title is the caption";
        EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "the caller waits for the answer";
        if (window != 0) {
            answer(window);
        }
        const bool yes = asked.get();
        EXPECT_TRUE(waitForWindowGone(kCaption, seconds(5)));
        return yes;
    }

    // The middle of the Yes (left) or No (right) button: both sit centred at the bottom.
    static void clickButton(unsigned long window, bool yes) {
        const WindowGeometry place = windowGeometry(window);
        const int middle = place.x + place.width / 2;
        clickAt(yes ? middle - 40 : middle + 40, place.y + place.height - 12 - 11);
    }

    XvfbServer server;
};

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
             pressKey("Tab");
             pressKey("Return");
         },
         false},
    };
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
    EXPECT_FALSE(ui::askYesNo(kCaption, kText));
    unsetenv("DISPLAY");
    EXPECT_FALSE(ui::askYesNo(kCaption, kText));
    if (previous != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

}  // namespace
}  // namespace fenwix_test
