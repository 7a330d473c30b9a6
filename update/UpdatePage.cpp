#include "update/UpdatePage.h"

#include "ads/AdDisplay.h"
#include "ads/BrowserWindow.h"
#include "core/Object.h"
#include "settings/Settings.h"

#include <string>

namespace update {

void openUpdatePage(orvak::fenwix::GameRegistryInfo& record) {
    const std::string address = settings::current.updateUrl +
                                "?s=" + std::to_string(record.getSkinnedGameID()) +
                                "&g=" + std::to_string(record.getGameSetID());
    ads::openBrowserWindow(address, 0, 0, false);
}

void openCatalogueUpdatePage(int gameId) {
    orvak::fenwix::GameRecordHolder* holder = ads::findGameRecord(gameId);
    if (holder == nullptr) {
        return;
    }
    openUpdatePage(*holder->record);
    core::releaseAndDelete(holder);
}

}  // namespace update
