// The service object a game creates at start-up: the record it loads and what its start does to
// the record's last check date.
#include <fenwix.h>

#include <ostream>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

using orvak::fenwix::Fenwix;
using orvak::fenwix::GameRegistryInfo;

constexpr int kGame = 7;

TEST(ServiceObjectTest, NoRecordBeforeInit) {
    Fenwix service;
    EXPECT_EQ(nullptr, service.getGameRegistryInfo());
}

using ServiceObjectRecordTest = FreshProcessTest;

TEST_F(ServiceObjectRecordTest, InitLoadsTheStoredRecord) {
    const std::int32_t lastCheck = 1700000000;
    beforeLoad(gameKey(kGame) + dword("gamesetid", 5) + dword("skinnedgameid", 3) +
               text("version", "2.1.0") + dword("checkdays", 14) +
               dword("lastcheckdate", lastCheck) + text("installdir", "/opt/games/seven"));
    inFreshProcess([&] {
        GameTexts texts;
        Fenwix service;
        service.init(kGame, nullptr, nullptr, texts.get(), true);
        GameRegistryInfo* record = service.getGameRegistryInfo();
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(kGame, record->getGameID());
        EXPECT_EQ(5, record->getGameSetID());
        EXPECT_EQ(3, record->getSkinnedGameID());
        EXPECT_EQ("2.1.0", record->getVersion());
        EXPECT_EQ(14, record->getCheckDays());
        EXPECT_EQ(lastCheck, record->getLastCheckDate());
        EXPECT_EQ("/opt/games/seven", record->getInstallDir());
    });
}

TEST_F(ServiceObjectRecordTest, MissingRecordGivesDefaults) {
    beforeLoad(key("SOFTWARE\\Orvak") + dword("refid", 0));
    inFreshProcess([&] {
        GameTexts texts;
        Fenwix service;
        service.init(kGame, nullptr, nullptr, texts.get(), true);
        GameRegistryInfo* record = service.getGameRegistryInfo();
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(kGame, record->getGameID());
        EXPECT_EQ(0, record->getGameSetID());
        EXPECT_EQ(0, record->getSkinnedGameID());
        EXPECT_EQ("0.0.0", record->getVersion());
        EXPECT_EQ(7, record->getCheckDays());
        EXPECT_EQ(0, record->getLastCheckDate());
        EXPECT_EQ("", record->getInstallDir());
        EXPECT_EQ(std::nullopt, store_.lastCheckDate(kGame));
    });
}

struct CheckDateCase {
    const char* name;
    bool updateCheckOnly;
    // How long before the start the previous check was.
    std::int32_t lastCheckAgo;
    // Whether the start stores its own time as the last check date.
    bool storesNow;
};

void PrintTo(const CheckDateCase& c, std::ostream* os) {
    *os << c.name;
}

// Asking whether a check is due records the question, due or not; a start that only wants the
// update panel does not ask.
const CheckDateCase kCheckDateCases[] = {
    {"CheckDue", false, 8 * kSecondsPerDay, true},
    {"CheckNotDue", false, 60, true},
    {"UpdateCheckOnlyWithCheckDue", true, 8 * kSecondsPerDay, false},
    {"UpdateCheckOnlyJustChecked", true, 60, false},
};

class InitCheckDateTest : public FreshProcessTest,
                          public ::testing::WithParamInterface<CheckDateCase> {};

TEST_P(InitCheckDateTest, StoresTheTimeOnlyWhenAsking) {
    const CheckDateCase& c = GetParam();
    beforeLoad(gameKey(kGame) + dword("gamesetid", 5) + dword("checkdays", 7) +
               dword("lastcheckdate", now() - c.lastCheckAgo));
    inFreshProcess([&] {
        const std::optional<std::int32_t> lastCheck = store_.lastCheckDate(kGame);
        GameTexts texts;
        Fenwix service;
        const std::int32_t before = now();
        service.init(kGame, nullptr, nullptr, texts.get(), c.updateCheckOnly);
        const std::int32_t after = now();
        const std::optional<std::int32_t> stored = store_.lastCheckDate(kGame);
        ASSERT_TRUE(stored.has_value());
        if (c.storesNow) {
            EXPECT_LE(before, *stored);
            EXPECT_GE(after, *stored);
        } else {
            EXPECT_EQ(lastCheck, stored);
        }
        // The service object's record is the one that asked.
        EXPECT_EQ(*stored, service.getGameRegistryInfo()->getLastCheckDate());
    });
}

INSTANTIATE_TEST_SUITE_P(, InitCheckDateTest, ::testing::ValuesIn(kCheckDateCases),
                         [](const ::testing::TestParamInfo<CheckDateCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace api_test
