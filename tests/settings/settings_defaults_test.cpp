// The defaults a game runs with when the store has no settings, written out as the settings
// table gives them; compared both with a fresh Settings and with the values this program started
// with, which no test of this program changes.
#include "settings/ProcessState.h"
#include "settings/Settings.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct NumberDefault {
    const char* name;
    int settings::Settings::*member;
    int value;
};

const NumberDefault kNumberDefaults[] = {
    {"updateport", &settings::Settings::updatePort, 80},
    {"adminseconds", &settings::Settings::adMinSeconds, 3},
    {"addownloadseconds", &settings::Settings::adDownloadSeconds, 10},
    {"adwidth", &settings::Settings::adWidth, 560},
    {"adheight", &settings::Settings::adHeight, 345},
    {"adinterval", &settings::Settings::adInterval, 5},
    {"refid", &settings::Settings::refId, 0},
};

struct TextDefault {
    const char* name;
    std::string settings::Settings::*member;
};

// No text setting has a default: a store without them leaves them empty.
const TextDefault kTextDefaults[] = {
    {"addir", &settings::Settings::adDir},
    {"updatehost", &settings::Settings::updateHost},
    {"updateservlet", &settings::Settings::updateServlet},
    {"updateurl", &settings::Settings::updateUrl},
    {"debugurl", &settings::Settings::debugUrl},
    {"useraddir", &settings::Settings::userAdDir},
    {"updatekey", &settings::Settings::updateKey},
};

TEST(SettingsDefaults, AreTheValuesOfTheSettingsTable) {
    const settings::Settings fresh;
    for (const NumberDefault& d : kNumberDefaults) {
        EXPECT_EQ(d.value, fresh.*d.member) << d.name;
        EXPECT_EQ(d.value, settings::current.*d.member) << d.name << " at start";
    }
    for (const TextDefault& d : kTextDefaults) {
        EXPECT_EQ("", fresh.*d.member) << d.name;
        EXPECT_EQ("", settings::current.*d.member) << d.name << " at start";
    }
}

TEST(SettingsDefaults, ProcessStateStartsEmpty) {
    const settings::ProcessState fresh;
    const settings::ProcessState* const states[] = {&settings::process, &fresh};
    for (const settings::ProcessState* state : states) {
        EXPECT_EQ(nullptr, state->gameStrings);
        EXPECT_EQ(0u, state->standaloneGameId);
        EXPECT_EQ(0, state->standaloneStartTime);
        EXPECT_EQ("", state->errorPromptCaption);
        EXPECT_EQ("", state->errorPromptText);
        EXPECT_FALSE(state->adSuppressed);
    }
}

}  // namespace
