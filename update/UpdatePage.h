// The update page: the publisher's page about a game's newer version, shown in a browser window.
#ifndef FENWIX_UPDATE_UPDATE_PAGE_H
#define FENWIX_UPDATE_UPDATE_PAGE_H

#include "fenwix.h"

namespace update {

// Opens "<updateurl>?s=<skinned game id>&g=<game set id>" of record in the default browser
// window.
void openUpdatePage(orvak::fenwix::GameRegistryInfo& record);
// The same for gameId's record in the game catalogue; nothing when the catalogue has none.
void openCatalogueUpdatePage(int gameId);

}  // namespace update

#endif
