// The real prompt of an error report on the test's desktop: the player's answers, and running a
// report while answering its prompt.
#ifndef FENWIX_TESTS_REPORT_REPORT_PROMPT_H
#define FENWIX_TESTS_REPORT_REPORT_PROMPT_H

#include "tests/report/report_fixture.h"
#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <string>
#include <thread>

namespace fenwix_test {

constexpr std::chrono::seconds kWindowWait{10};

// How the player answers the prompt.
enum class Answer { yes, escape, closeBox };

inline const char* answerName(Answer answer) {
    switch (answer) {
        case Answer::yes:
            return "Return";
        case Answer::escape:
            return "Escape";
        case Answer::closeBox:
            return "CloseBox";
    }
    return "";
}

inline void PrintTo(Answer answer, std::ostream* out) {
    *out << answerName(answer);
}

// Runs report on a thread of its own, answers the prompt titled caption, and returns once
// report has returned.
inline void answerPrompt(const std::function<void()>& report, const std::string& caption,
                         Answer answer) {
    std::thread reporter(report);
    const unsigned long window = waitForWindow(caption, kWindowWait);
    EXPECT_NE(0u, window) << "no prompt titled \"" << caption << "\"";
    if (window != 0) {
        switch (answer) {
            case Answer::yes:
            case Answer::escape:
                pressKey(answerName(answer));
                break;
            case Answer::closeBox:
                requestClose(window);
                break;
        }
        if (!waitForWindowGone(caption, kWindowWait)) {
            ADD_FAILURE() << "the prompt stayed after " << answerName(answer);
            requestClose(window);
        }
    }
    reporter.join();
}

}  // namespace fenwix_test

#endif
