// The update request: one GET to the update service that says whether a newer version of the
// game exists and lists the ads the machine should hold, which are then synchronised.
#ifndef FENWIX_UPDATE_UPDATE_CHECK_H
#define FENWIX_UPDATE_UPDATE_CHECK_H

#include "core/Socket.h"
#include "core/String.h"
#include "core/Vector.h"
#include "fenwix.h"

#include <string>

namespace update {

// What an update answer says.
struct UpdateAnswer {
    core::String latestVersion;
    // The description lines joined with LF; a single space when there are none.
    core::String text{" "};
    bool update = false;
};

// Reads an answer from its status line on: the head, the marker, the flag, the version, the
// description and the announced ads, which are appended to ads as AdRecords (those with an id
// from 1 to 2147483647, each id once: the first group with it counts). False when the marker is
// not "CheckDownloadableUpdate"; EOFException when the answer ends early or its body goes past
// kMaxUpdateAnswerBytes (answer then holds what was read), and what the stream throws when it
// runs out of time.
bool readUpdateAnswer(core::SocketInputStream& in, UpdateAnswer* answer, core::Vector* ads);

// Asks host:port for servlet?s=<skinned id>&g=<gameSetID>&v=<encoded version>&pid=1 (the
// skinned id from gameID's stored record) and stores the outcome in out: 1 an update, 0 none, 3
// the check failed (also when the exchange ran out of time, net/Limits.h). With the setting
// "updatetls" the exchange goes through TLS, trusted as "updateca" says (settings/Settings.h); a
// handshake or certificate that fails is a failed check. With the publisher's
// key (PublisherKey.h) only an answer signed with it for this game set and version, and not
// expired, counts (SignedAnswer.h); any other fails the check, and its ads are each fetched only
// as the archive signed for it. After a complete answer the announced ads are synchronised on
// this thread before it returns. Never throws.
void requestUpdateInfo(std::string host, int port, std::string servlet, int gameID, int gameSetID,
                       std::string version, orvak::morliq::UpdateInformation* out);
// The same for a caller that has just read the game's record: its skinned id, game set and
// version, without reading the record again.
void requestUpdateInfo(std::string host, int port, std::string servlet,
                       orvak::fenwix::GameRegistryInfo& record,
                       orvak::morliq::UpdateInformation* out);

}  // namespace update

#endif
