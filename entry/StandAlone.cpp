/*
 * Serves games that use the library through free functions instead of a Fenwix object.
 * Fenwix_StandAlone_Init stores the game id, start time and error prompt texts in the process
 * state, and the later calls take the id from there, so it must run first. The update functions
 * each build a short-lived registry record for that game.
 */
#include "fenwix.h"

#include "ads/AdDisplay.h"
#include "ads/LoadSettings.h"
#include "records/ReferralId.h"
#include "report/Offer.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "update/UpdateCheck.h"
#include "update/UpdatePage.h"

#include <ctime>

using orvak::fenwix::GameRegistryInfo;

namespace {

int standaloneGame() {
    return static_cast<int>(settings::process.standaloneGameId);
}

}  // namespace

void Fenwix_StandAlone_Init(unsigned int gameId, const char* caption, const char* text) {
    settings::ProcessState& process = settings::process;
    process.standaloneStartTime = std::time(nullptr);
    process.standaloneGameId = gameId;
    process.errorPromptText = text;
    process.errorPromptCaption = caption;
    ads::loadSettings();
    // Empty texts from the caller are replaced by the defaults, so the prompt always has a caption
    // and a message.
    if (process.errorPromptText.empty()) {
        process.errorPromptText = settings::kDefaultErrorPromptText;
    }
    if (process.errorPromptCaption.empty()) {
        process.errorPromptCaption = settings::kDefaultErrorPromptCaption;
    }
    // Follows loadSettings, which is what finds the referral id missing.
    records::fillUnsetRefId(static_cast<int>(gameId));
}

bool Fenwix_StandAlone_UpdateCheckNeeded() {
    GameRegistryInfo record(standaloneGame());
    return record.needToCheckForUpdates();
}

void Fenwix_StandAlone_ShowAd() {
    if (settings::process.adSuppressed) {
        return;
    }
    ads::showAdPage(standaloneGame(),
                    static_cast<int>(std::time(nullptr) - settings::process.standaloneStartTime));
}

orvak::morliq::UpdateInformation Fenwix_StandAlone_CheckUpdate() {
    const int gameId = standaloneGame();
    GameRegistryInfo record(gameId);
    // Loads the stored values first, since the request is built from this record.
    record.readFromRegistry();
    orvak::morliq::UpdateInformation info(gameId);
    const settings::Settings& current = settings::current;
    update::requestUpdateInfo(current.updateHost, current.updatePort, current.updateServlet, record,
                              &info);
    return info;
}

void Fenwix_StandAlone_ShowUpdatePage() {
    GameRegistryInfo record(standaloneGame());
    record.readFromRegistry();
    update::openUpdatePage(record);
    // From here on Fenwix_StandAlone_ShowAd returns without showing anything.
    settings::process.adSuppressed = true;
}

void Fenwix_StandAlone_SendBugReport(char* customText) {
    report::offerStandAloneReport(customText);
}
