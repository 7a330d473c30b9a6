// What the services share within one process besides the settings: the game's string table, the
// stand-alone functions' game and start time, the error prompt's texts, and whether ads are
// suppressed. Plain data without locks, under the same rule as the settings.
#ifndef FENWIX_SETTINGS_PROCESS_STATE_H
#define FENWIX_SETTINGS_PROCESS_STATE_H

#include <cstdint>
#include <ctime>
#include <string>

namespace settings {

// The error prompt's texts when a game gives none.
constexpr const char* kDefaultErrorPromptCaption = "Fatal exception.";
constexpr const char* kDefaultErrorPromptText =
    "Something went wrong with the program.\n"
    "An error report has been created and can be sent to Orvak.\n"
    "This report will help us to find the cause of the problem.\n"
    "Sending the report requires an active Internet connection.\n\n"
    "Would you like to send the error report?";

// Each member's initialiser is its value in a freshly loaded library.
struct ProcessState {
    char** gameStrings = nullptr;  // the game's string table (entries 0 to 34), not owned
    std::uint32_t standaloneGameId = 0;
    std::time_t standaloneStartTime = 0;
    std::string errorPromptCaption;
    std::string errorPromptText;
    bool adSuppressed = false;  // set once an update page or error report was shown; never cleared
};

extern ProcessState process;

}  // namespace settings

#endif
