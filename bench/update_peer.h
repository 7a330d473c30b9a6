// The update check as a plain program makes it: the game's record read from the library's own
// store file with SQLite in one read transaction, then the request built from it sent as one
// libcurl GET on a fresh connection, and the answer's first lines read.
#ifndef FENWIX_BENCH_UPDATE_PEER_H
#define FENWIX_BENCH_UPDATE_PEER_H

#include "store_peer.h"

#include <string>

namespace bench {

// store: a Peer on the update site's store file. True when the answer says "no update" and
// names the stored version, as the site serves it.
bool peerUpdateCheck(Peer& store, int port);
// The same against base ("https://127.0.0.1:<port>"), trusting caFile alone (curl_get.h).
bool peerUpdateCheck(Peer& store, const std::string& base, const std::string& caFile);

}  // namespace bench

#endif
