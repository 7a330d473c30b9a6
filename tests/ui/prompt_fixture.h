// The Yes/No prompt asked on another thread and answered here, as a player would.
#ifndef FENWIX_TESTS_UI_PROMPT_FIXTURE_H
#define FENWIX_TESTS_UI_PROMPT_FIXTURE_H

#include <gtest/gtest.h>

#include "tests/support/Desktop.h"
#include "ui/Prompt.h"

#include <functional>
#include <future>

namespace fenwix_test {

constexpr const char* kPromptCaption = "Fatal exception.";
constexpr const char* kPromptText =
    "Something went wrong with the program.\nWould you like to send the error report?";

class PromptTest : public ::testing::Test {
protected:
    // Asks on another thread, answers with answer once the prompt is up, and gives the result.
    bool ask(const std::function<void(unsigned long window)>& answer) {
        auto asked = std::async(std::launch::async,
                                [] { return ui::askYesNo(kPromptCaption, kPromptText); });
        const unsigned long window = waitForWindow(kPromptCaption, std::chrono::seconds(10));
        EXPECT_NE(window, 0u) << "the prompt's title is the caption";
        EXPECT_EQ(asked.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "the caller waits for the answer";
        if (window != 0) {
            answer(window);
        }
        const bool yes = asked.get();
        EXPECT_TRUE(waitForWindowGone(kPromptCaption, std::chrono::seconds(5)));
        return yes;
    }

    // Clicks the middle of the button whose caption is "&Yes" or "&No".
    static void clickButton(unsigned long window, bool yes) {
        const WindowGeometry place = windowGeometry(window);
        for (const ChildWindow& child : viewableChildren(window)) {
            if (child.name == (yes ? "&Yes" : "&No")) {
                clickAt(place.x + child.x + child.width / 2, place.y + child.y + child.height / 2);
                return;
            }
        }
        ADD_FAILURE() << "no button " << (yes ? "Yes" : "No");
    }

    Desktop desktop;
};

}  // namespace fenwix_test

#endif
