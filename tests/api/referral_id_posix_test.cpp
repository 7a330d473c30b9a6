// The referral id both initialisations fill in: taken from the store when the library loads (or,
// for the stand-alone start, when it reloads the settings), filled from the game's record only
// when the store has none, and then written back as "refid".
#include <fenwix.h>

#include <ostream>
#include <tuple>

#include "fresh_process_posix.h"

namespace api_test {
namespace {

const char* const kOrvak = "SOFTWARE\\Orvak";

enum class Initialisation { kServiceObject, kStandAlone };

struct RefIdCase {
    const char* name;
    // In the store when the library loads.
    std::string atLoad;
    // Changed by the installer after the load, before the first initialisation.
    std::string beforeFirst;
    // Changed before a second initialisation; none when empty.
    std::string beforeSecond;
    // "refid" afterwards, for each way of initialising; nothing when the store has none.
    std::optional<std::string> afterServiceObject;
    std::optional<std::string> afterStandAlone;
};

std::string settings() {
    return key(kOrvak) + dword("adinterval", 5);
}
std::string refIdValue(std::int32_t value) {
    return key(kOrvak) + dword("refid", value);
}
std::string gameSetFive() {
    return gameKey(7) + dword("gamesetid", 5);
}
std::string noRefId() {
    return key(kOrvak) + "\"refid\"=-\n";
}

const RefIdCase kCases[] = {
    {"NoRecordStoresZero", settings(), "", "", "0", "0"},
    {"RecordGivesItsGameSet", gameSetFive(), "", "", "5", "5"},
    // The installer's later value survives: neither writes what it loaded nor the record's.
    {"StoredValueLeftAlone", refIdValue(9) + gameSetFive(), refIdValue(11), "", "11", "11"},
    // The settings key missing at load leaves the id 0, which is not "unset": nothing to fill.
    {"NoSettingsKeyWritesNothing", "", "", "", std::nullopt, std::nullopt},
    // Only the stand-alone start reads the settings again and so sees the value missing.
    {"RecordInstalledAfterLoad", "", gameSetFive(), "", std::nullopt, "5"},
    // A value of another type leaves the id as loaded (0): nothing is filled or written.
    {"TextValueLeftAlone", key(kOrvak) + text("refid", "x") + gameSetFive(), "", "", "x", "x"},
    // Once filled, the id is kept for the process; a second initialisation writes nothing.
    {"SecondInitialisationKeepsStoredValue", gameSetFive(), "", refIdValue(11), "11", "11"},
    {"SecondInitialisationAfterValueRemoved", gameSetFive(), "", noRefId(), std::nullopt, "5"},
};

void PrintTo(const RefIdCase& c, std::ostream* os) {
    *os << c.name;
}

const char* nameOf(Initialisation how) {
    return how == Initialisation::kStandAlone ? "StandAlone" : "ServiceObject";
}

void PrintTo(Initialisation how, std::ostream* os) {
    *os << nameOf(how);
}

class ReferralIdTest : public FreshProcessTest,
                       public ::testing::WithParamInterface<std::tuple<RefIdCase, Initialisation>> {
protected:
    // A game with id 7 starting.
    static void initialise(Initialisation how) {
        if (how == Initialisation::kStandAlone) {
            Fenwix_StandAlone_Init(7, "", "");
            return;
        }
        GameTexts texts;
        orvak::fenwix::Fenwix service;
        service.init(7, nullptr, nullptr, texts.get(), true);
    }
};

TEST_P(ReferralIdTest, FilledOnlyWhenUnset) {
    const RefIdCase& c = std::get<0>(GetParam());
    const Initialisation how = std::get<1>(GetParam());
    beforeLoad(c.atLoad);
    inFreshProcess([&] {
        if (!c.beforeFirst.empty()) {
            store_.import(c.beforeFirst);
        }
        initialise(how);
        if (!c.beforeSecond.empty()) {
            store_.import(c.beforeSecond);
            initialise(how);
        }
        const std::optional<std::string>& expected =
            how == Initialisation::kStandAlone ? c.afterStandAlone : c.afterServiceObject;
        EXPECT_EQ(expected, store_.value(kOrvak, "refid"));
    });
}

INSTANTIATE_TEST_SUITE_P(, ReferralIdTest,
                         ::testing::Combine(::testing::ValuesIn(kCases),
                                            ::testing::Values(Initialisation::kServiceObject,
                                                              Initialisation::kStandAlone)),
                         [](const ::testing::TestParamInfo<ReferralIdTest::ParamType>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    nameOf(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace api_test
