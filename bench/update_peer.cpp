/*
 * Builds the check's URL from the stored record, fetches it and compares the first three lines of
 * the answer. A failed read, a failed transfer and an unexpected answer all come back as the same
 * false.
 */
#include "update_peer.h"

#include "curl_get.h"
#include "update_site.h"

#include <cstdio>
#include <sstream>

namespace bench {
namespace {

// Every byte as %XX, as the library sends the version.
std::string percentEncoded(const std::string& text) {
    std::string encoded;
    // unsigned char keeps bytes from 0x80 up from being sign-extended, which would print more than
    // two digits. '.' becomes %2E.
    for (unsigned char c : text) {
        char escape[4];
        std::snprintf(escape, sizeof escape, "%%%02X", c);
        encoded += escape;
    }
    return encoded;
}

}  // namespace

bool peerUpdateCheck(Peer& store, int port) {
    return peerUpdateCheck(store, "http://127.0.0.1:" + std::to_string(port), std::string());
}

bool peerUpdateCheck(Peer& store, const std::string& base, const std::string& caFile) {
    PeerGame record;
    if (!readPeerGame(store, kUpdateGame, &record)) {
        return false;
    }
    const std::string url = base + kUpdateAnswerPath +
                            "?s=" + std::to_string(record.skinnedGameId) +
                            "&g=" + std::to_string(record.gameSetId) +
                            "&v=" + percentEncoded(record.version) + "&pid=1";
    std::string answer;
    if (!curlGet(url, &answer, caFile)) {
        return false;
    }
    std::istringstream lines(answer);
    std::string marker, flag, version;
    // A missing line ends the chain with false. Lines are compared whole, so even a trailing CR
    // makes the answer fail.
    return std::getline(lines, marker) && std::getline(lines, flag) &&
           std::getline(lines, version) && marker == kUpdateMarker && flag == "false" &&
           version == record.version;
}

}  // namespace bench
