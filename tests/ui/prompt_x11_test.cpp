// The prompt without a display: the toolkit's own window cannot come up, and the answer is No.
#include "tests/ui/prompt_fixture.h"

#include <cstdlib>

namespace fenwix_test {
namespace {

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
