// Fenwix_StandAlone_SendBugReport as a game without a service object calls it: the report it
// posts, the prompt it shows, and what it leaves alone.
#include "tests/report/report_prompt.h"

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

// The report address comes from the store, as the settings an installer wrote; the machine
// already counted five reports of service-object games.
class StandAloneReport : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        startReportServer();
        setText(kOrvak, "debugurl", reportUrl());
        setDword(kOrvak, kCounter, 5);
    }

    Desktop desktop_;
};

struct StandAloneCase {
    const char* name;
    // Fenwix_StandAlone_Init runs with these unless gameId is null.
    const unsigned* gameId;
    const char* caption;
    const char* text;
    // The prompt's title.
    const char* window;
    const char* product;
    const char* skinnedGame;
};

void PrintTo(const StandAloneCase& c, std::ostream* out) {
    *out << c.name;
}

const unsigned kStoredGame = 9;
const unsigned kGameWithoutRecord = 8;
const unsigned kGameZero = 0;

class StandAloneReportText : public StandAloneReport,
                             public ::testing::WithParamInterface<StandAloneCase> {};

TEST_P(StandAloneReportText, PostsTheReportOnYes) {
    const StandAloneCase& c = GetParam();
    storeGame(9, 33, 4);
    if (c.gameId != nullptr) {
        Fenwix_StandAlone_Init(*c.gameId, c.caption, c.text);
    }
    char custom[] = "level 3\nno save";
    answerPrompt([&] { Fenwix_StandAlone_SendBugReport(custom); }, c.window, Answer::yes);

    const MachineLines machine = machineLines();
    const std::string expected =
        std::string("Orvak (stand alone) debug report\n") + "product: " + c.product + "\n" +
        "SkinnedGameID: " + c.skinnedGame + "\n" + machine.processVersion + "\n" +
        "SystemException: false\n" + "errorCount: Unknown\n" + machine.os + "\n" + machine.system +
        "\n" + machine.startup + "\n" + "Custom text:\n" + "level 3\nno save";
    EXPECT_EQ(std::vector<std::string>{expected}, postedReports());
    EXPECT_TRUE(settings::process.adSuppressed);
    EXPECT_EQ(dwordValue(5), value(kOrvak, kCounter));
}

const StandAloneCase kStandAloneCases[] = {
    {"StoredGame", &kStoredGame, "Gem Drop stopped", "Send a report?", "Gem Drop stopped", "33",
     "4"},
    {"DefaultTexts", &kStoredGame, "", "", "Fatal exception.", "33", "4"},
    {"GameWithoutRecord", &kGameWithoutRecord, "Oops", "Send?", "Oops", "0", "0"},
    {"GameZero", &kGameZero, "Oops", "Send?", "Oops", "Unknown", "Unknown"},
    // The default texts are filled in by Fenwix_StandAlone_Init: before it the prompt has none.
    {"BeforeInit", nullptr, nullptr, nullptr, "", "Unknown", "Unknown"},
};

INSTANTIATE_TEST_SUITE_P(Cases, StandAloneReportText, ::testing::ValuesIn(kStandAloneCases),
                         [](const auto& info) { return std::string(info.param.name); });

class StandAloneReportDeclined : public StandAloneReport,
                                 public ::testing::WithParamInterface<Answer> {};

// Ads stay off once a report was offered, whatever the answer.
TEST_P(StandAloneReportDeclined, SendsNothingAndSuppressesAds) {
    Fenwix_StandAlone_Init(kStoredGame, "Gem Drop stopped", "Send a report?");
    answerPrompt([] { Fenwix_StandAlone_SendBugReport(nullptr); }, "Gem Drop stopped", GetParam());
    EXPECT_TRUE(server_->requests().empty());
    EXPECT_TRUE(settings::process.adSuppressed);
    EXPECT_EQ(dwordValue(5), value(kOrvak, kCounter));
}

INSTANTIATE_TEST_SUITE_P(Answers, StandAloneReportDeclined,
                         ::testing::Values(Answer::escape, Answer::closeBox),
                         [](const auto& info) { return std::string(answerName(info.param)); });

}  // namespace
}  // namespace fenwix_test
