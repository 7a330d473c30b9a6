#include "tests/ui/prompt_fixture.h"

namespace fenwix_test {
namespace {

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

}  // namespace
}  // namespace fenwix_test
