#include "fenwix.h"
#include "ads/AdDisplay.h"
#include "entry/ReferralId.h"
#include "entry/SharedState.h"
#include "update/FrontDialog.h"

#include <ctime>

namespace orvak {
namespace fenwix {

Fenwix::Fenwix()
    : instance(nullptr),
      record(nullptr),
      updateCheckOnly(false),
      title(nullptr),
      logo(nullptr),
      startTime(0) {
    gameStrings = nullptr;
}

Fenwix::~Fenwix() {
    gameStrings = nullptr;
    delete title;
    delete record;
}

void Fenwix::init(int gameId, HINSTANCE gameInstance, void* gameLogo, char** strings,
                  bool checkOnly) {
    fillUnsetRefId(gameId);
    startTime = static_cast<int>(std::time(nullptr));
    instance = gameInstance;
    logo = static_cast<HBITMAP>(gameLogo);
    updateCheckOnly = checkOnly;
    gameStrings = strings;
    title = new std::string(std::string(strings[1]) + strings[0]);
    record = new GameRegistryInfo(gameId);
    record->readFromRegistry();
    if (!updateCheckOnly && !record->needToCheckForUpdates()) {
        return;
    }
    ui::FrontDialog dialog(this, *title, logo, updateCheckOnly);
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
    showAdPage(record->getGameID(), static_cast<int>(std::time(nullptr)) - startTime);
}

}  // namespace fenwix
}  // namespace orvak
