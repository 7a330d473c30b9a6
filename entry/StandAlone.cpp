#include "ads/AdDisplay.h"
#include "entry/ReferralId.h"
#include "entry/SharedState.h"
#include "fenwix.h"

#include <ctime>

void Fenwix_StandAlone_Init(unsigned int gameId, const char* caption, const char* text) {
    using namespace orvak::fenwix;
    standaloneStartTime = std::time(nullptr);
    standaloneGameId = gameId;
    errorPromptText = text;
    errorPromptCaption = caption;
    loadSettings();
    if (errorPromptText.empty()) {
        errorPromptText = kDefaultErrorPromptText;
    }
    if (errorPromptCaption.empty()) {
        errorPromptCaption = kDefaultErrorPromptCaption;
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
