// What a service-object report carries as the machine's count of reports, seen in the posted text.
#include "tests/report/report_prompt.h"

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

class ErrorCountInReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        startReportServer();
    }

    // The "errorCount" line of every report posted so far.
    std::vector<std::string> postedCounts() const {
        std::vector<std::string> counts;
        for (const std::string& text : postedReports()) {
            const auto start = text.find("\nerrorCount: ");
            counts.push_back(start == std::string::npos
                                 ? "none"
                                 : text.substr(start + 1, text.find('\n', start + 1) - start - 1));
        }
        return counts;
    }

    static void reportAndAnswer(Answer answer) {
        fx::Fenwix fenwix;
        answerPrompt([&] { fenwix.debug(false, nullptr); }, "Fatal exception.", answer);
    }

    Desktop desktop_;
};

// The count goes up before the player is asked, so a declined report counts too.
TEST_F(ErrorCountInReport, TheFirstReportIsOneAndADeclinedOneCounts) {
    createKey(kOrvak);
    reportAndAnswer(Answer::yes);
    reportAndAnswer(Answer::escape);
    reportAndAnswer(Answer::yes);
    EXPECT_EQ((std::vector<std::string>{"errorCount: 1", "errorCount: 3"}), postedCounts());
    EXPECT_EQ(dwordValue(3), value(kOrvak, kCounter));
}

#ifndef _WIN32
// A Linux store that this player may only read; the registry's rights on Windows are the
// system's and are not changed by a test.
TEST_F(ErrorCountInReport, AStoreWithoutRightsCountsZeroAndKeepsItsValue) {
    setDword(kOrvak, kCounter, 41);
    platform::selectRegistry({dir_ + "/registry.db", false, ""});
    reportAndAnswer(Answer::yes);
    EXPECT_EQ(std::vector<std::string>{"errorCount: 0"}, postedCounts());
    EXPECT_EQ(dwordValue(41), value(kOrvak, kCounter));
}
#endif

TEST_F(ErrorCountInReport, WithoutTheSettingsKeyTheCountIsZero) {
    reportAndAnswer(Answer::yes);
    EXPECT_EQ(std::vector<std::string>{"errorCount: 0"}, postedCounts());
    EXPECT_FALSE(keyExists(kOrvak));
}

}  // namespace
}  // namespace fenwix_test
