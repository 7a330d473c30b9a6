/*
 * Runs a game's session with the library: init records the start time, loads the game's registry
 * record and, when a check is due, holds the game in the update dialog until it closes. showAd and
 * debug then work from that record, so init has to come first.
 */
#include "fenwix.h"

#include "ads/AdDisplay.h"
#include "records/ReferralId.h"
#include "report/ErrorCounter.h"
#include "report/Offer.h"
#include "settings/ProcessState.h"
#include "update/FrontDialog.h"

#include <ctime>

namespace orvak {
namespace fenwix {

// The string table pointer is shared by the process, so creating or destroying any Fenwix clears
// it.
Fenwix::Fenwix()
    : instance(nullptr),
      record(nullptr),
      updateCheckOnly(false),
      title(nullptr),
      logo(nullptr),
      startTime(0) {
    settings::process.gameStrings = nullptr;
}

Fenwix::~Fenwix() {
    settings::process.gameStrings = nullptr;
    // Both are null if init never ran, which delete accepts. The logo and instance handles are not
    // released here.
    delete title;
    delete record;
}

void Fenwix::init(int gameId, HINSTANCE gameInstance, void* gameLogo, char** strings,
                  bool checkOnly) {
    records::fillUnsetRefId(gameId);
    // Taken before the dialog opens, so time spent in it counts towards the play time showAd
    // passes on.
    startTime = static_cast<int>(std::time(nullptr));
    instance = gameInstance;
    logo = static_cast<HBITMAP>(gameLogo);
    updateCheckOnly = checkOnly;
    settings::process.gameStrings = strings;
    // Entry 1 comes first: with "B" in entry 0 and "A" in entry 1 the title is "AB".
    title = new std::string(std::string(strings[1]) + strings[0]);
    record = new GameRegistryInfo(gameId);
    record->readFromRegistry();
    // With updateCheckOnly set the dialog opens even if no check is due.
    if (!updateCheckOnly && !record->needToCheckForUpdates()) {
        return;
    }
    update::FrontDialog dialog([this] { return getGameRegistryInfo(); }, *title, logo,
                               updateCheckOnly);
    // Without a display there is no dialog to wait for: the game goes on.
    if (dialog.handle() == nullptr) {
        return;
    }
    dialog.showUpdatePanel();
    dialog.setVisible(true);
    dialog.toFront();
    dialog.waitUntilClosed();
}

GameRegistryInfo* Fenwix::getGameRegistryInfo() {
    return record;
}

void Fenwix::showAd() {
    ads::showAdPage(record->getGameID(), static_cast<int>(std::time(nullptr)) - startTime);
}

void Fenwix::debug(bool systemException, char* customText) {
    const int count = incrementAndGetExceptionCount("SOFTWARE\\Orvak", "fenwixerrorcount");
    report::offerServiceReport(record, systemException, count, customText);
}

int Fenwix::incrementAndGetExceptionCount(std::string keyPath, std::string valueName) {
    return report::incrementAndGetCount(keyPath, valueName);
}

}  // namespace fenwix
}  // namespace orvak
