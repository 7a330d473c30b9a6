// The stand-alone question whether an update check is due: every question stores its own time as
// the record's last check date, so the answer depends on the previous question.
#include <fenwix.h>

#include <chrono>
#include <ostream>
#include <thread>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

constexpr int kGame = 12;

struct CheckNeededCase {
    const char* name;
    std::int32_t checkDays;
    // How long before the first question the previous check was.
    std::int32_t lastCheckAgo;
    bool firstDue;
    // Between the two questions.
    std::chrono::milliseconds pause;
    bool secondDue;
};

void PrintTo(const CheckNeededCase& c, std::ostream* os) {
    *os << c.name;
}

const CheckNeededCase kCases[] = {
    {"IntervalPassed", 7, 8 * kSecondsPerDay, true, std::chrono::milliseconds(0), false},
    // Seven whole days are not more than seven.
    {"IntervalNotQuitePassed", 7, 7 * kSecondsPerDay + 1, false, std::chrono::milliseconds(0),
     false},
    // Interval 0: due whenever a second has passed since the previous question.
    {"ZeroIntervalAfterASecond", 0, 60, true, std::chrono::milliseconds(1100), true},
};

class UpdateCheckNeededTest : public FreshProcessTest,
                              public ::testing::WithParamInterface<CheckNeededCase> {
protected:
    // Asks once; the stored last check date must be the time of asking.
    void expectAnswer(bool due) {
        const std::int32_t before = now();
        EXPECT_EQ(due, Fenwix_StandAlone_UpdateCheckNeeded());
        const std::int32_t after = now();
        const std::optional<std::int32_t> stored = store_.lastCheckDate(kGame);
        ASSERT_TRUE(stored.has_value());
        EXPECT_LE(before, *stored);
        EXPECT_GE(after, *stored);
    }
};

TEST_P(UpdateCheckNeededTest, AnswersAndStoresTheTimeOfAsking) {
    const CheckNeededCase& c = GetParam();
    beforeLoad(gameKey(kGame) + dword("checkdays", c.checkDays) +
               dword("lastcheckdate", now() - c.lastCheckAgo));
    inFreshProcess([&] {
        Fenwix_StandAlone_Init(kGame, "", "");
        {
            SCOPED_TRACE("first question");
            expectAnswer(c.firstDue);
        }
        std::this_thread::sleep_for(c.pause);
        SCOPED_TRACE("second question");
        expectAnswer(c.secondDue);
    });
}

INSTANTIATE_TEST_SUITE_P(, UpdateCheckNeededTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CheckNeededCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace api_test
