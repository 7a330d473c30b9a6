// The update request: one GET to the update service that says whether a newer version of the
// game exists and lists the ads the machine should hold, which are then synchronised.
#ifndef FENWIX_UPDATE_UPDATE_CHECK_H
#define FENWIX_UPDATE_UPDATE_CHECK_H

#include "fenwix.h"

#include <string>

namespace orvak {
namespace morliq {

// Asks host:port for servlet?s=<skinned id>&g=<gameSetID>&v=<encoded version>&pid=1 (the
// skinned id from gameID's stored record) and stores the outcome in out: 1 an update, 0 none, 3
// the check failed. After a complete answer the announced ads are synchronised on this thread
// before it returns. Never throws.
void requestUpdateInfo(std::string host, int port, std::string servlet, int gameID, int gameSetID,
                       std::string version, UpdateInformation* out);

}  // namespace morliq
}  // namespace orvak

#endif
