#include "ads/BrowserWindow.h"
#include "entry/SharedState.h"
#include "fenwix.h"
#include "update/UpdateCheck.h"

orvak::morliq::UpdateInformation Fenwix_StandAlone_CheckUpdate() {
    using namespace orvak::fenwix;
    const int gameId = static_cast<int>(standaloneGameId);
    GameRegistryInfo record(gameId);
    record.readFromRegistry();
    orvak::morliq::UpdateInformation info(gameId);
    orvak::morliq::requestUpdateInfo(updateHost, updatePort, updateServlet, gameId,
                                     record.getGameSetID(), record.getVersion(), &info);
    return info;
}

void Fenwix_StandAlone_ShowUpdatePage() {
    using namespace orvak::fenwix;
    GameRegistryInfo record(static_cast<int>(standaloneGameId));
    record.readFromRegistry();
    const std::string url = updateUrl + "?s=" + std::to_string(record.getSkinnedGameID()) +
                            "&g=" + std::to_string(record.getGameSetID());
    openBrowserWindow(url, 0, 0, false);
    adSuppressed = true;
}
