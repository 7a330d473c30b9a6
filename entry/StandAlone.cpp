#include "ads/AdDisplay.h"
#include "entry/ReferralId.h"
#include "entry/SharedState.h"
#include "fenwix.h"

#include <ctime>

namespace {

const char* const kDefaultPromptText =
    "Something went wrong with the program.\n"
    "An error report has been created and can be sent to Orvak.\n"
    "This report will help us to find the cause of the problem.\n"
    "Sending the report requires an active Internet connection.\n\n"
    "Would you like to send the error report?";
const char* const kDefaultPromptCaption = "Fatal exception.";

}  // namespace

void Fenwix_StandAlone_Init(unsigned int gameId, const char* caption, const char* text) {
    using namespace orvak::fenwix;
    standaloneStartTime = std::time(nullptr);
    standaloneGameId = gameId;
    errorPromptText = text;
    errorPromptCaption = caption;
    loadSettings();
    if (errorPromptText.empty()) {
        errorPromptText = kDefaultPromptText;
    }
    if (errorPromptCaption.empty()) {
        errorPromptCaption = kDefaultPromptCaption;
    }
    fillUnsetRefId(static_cast<int>(gameId));
}

bool Fenwix_StandAlone_UpdateCheckNeeded() {
    orvak::fenwix::GameRegistryInfo record(static_cast<int>(orvak::fenwix::standaloneGameId));
    return record.needToCheckForUpdates();
}

void Fenwix_StandAlone_ShowAd() {
    using namespace orvak::fenwix;
    if (adSuppressed) {
        return;
    }
    showAdPage(static_cast<int>(standaloneGameId),
               static_cast<int>(std::time(nullptr) - standaloneStartTime));
}
