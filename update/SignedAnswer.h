// The signed update answer: the answer as ever, then a signature block that only the holder of
// the publisher's secret key can write (docs/SIGNED-ANSWERS.md has the lines). Readers without a
// key stop after the last ad group and never see the block.
//
// The whole body is signed, so nothing of it can be changed, and the block ties the answer to
// the request (the game set, the versions answered), to a time (its expiry) and to the exact
// archives of the ads it announces (their length and SHA-256).
#ifndef FENWIX_UPDATE_SIGNED_ANSWER_H
#define FENWIX_UPDATE_SIGNED_ANSWER_H

#include "ads/ArchiveDigest.h"
#include "core/Socket.h"
#include "core/Vector.h"
#include "update/PublisherKey.h"
#include "update/UpdateCheck.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace update {

// The first line of the block, with the format's number.
extern const char* const kBlockStart;
// What the last line starts with, before the signature in base64.
extern const char* const kSignaturePrefix;

struct SignatureBlock {
    std::int64_t gameSet = 0;
    // The versions answered, each as the game sends it (before its form encoding); every
    // version when everyVersion is set.
    std::vector<std::string> versions;
    bool everyVersion = false;
    // Seconds since 1970: the answer holds up to this second.
    std::int64_t expires = 0;
    // By ad id.
    std::map<int, ads::SignedArchive> archives;
};

// Why a signed answer is refused. Only the tools put this into words; the library refuses them
// all alike, as a failed check.
enum class Refusal {
    none,
    // The last line is no signature line.
    noSignature,
    // The signature line does not hold a signature (64 bytes in base64).
    signatureUnreadable,
    // The signature is not the key's over the bytes before it.
    signatureWrong,
    // The signed bytes are no whole answer: another marker, or they end inside it.
    answerIncomplete,
    // No block between the last ad group and the signature, or a line of it is not as it must
    // be (detail: the line).
    blockMalformed,
    // An announced ad has no line in the block (detail: its id).
    adNotSigned,
    // The block has a line for an ad the answer does not announce (detail: its id).
    adNotAnnounced,
    // The block is for another game set or does not answer the version asked about.
    otherGameSet,
    otherVersion,
    // The answer's time is over (or the machine's clock is past it).
    expired,
};

struct CheckedAnswer {
    Refusal refusal = Refusal::none;
    std::string detail;
    UpdateAnswer answer;
    SignatureBlock block;
};

// Checks body, the answer's body as received, against key and reads it: the signature first,
// then the answer and the block it covers. On success (refusal none) ads gets the announced ads,
// each carrying its signed archive; on a refusal nothing is added to ads.
CheckedAnswer checkSignedBody(const std::string& body, const PublicKey& key, core::Vector* ads);

// Whether a checked block answers the request for version of gameSet at now.
Refusal checkRequest(const SignatureBlock& block, std::int64_t gameSet, const std::string& version,
                     std::time_t now);

// The request a signed answer must fit.
struct SignedRequest {
    int gameSet = 0;
    std::string version;
    std::time_t now = 0;
};

// Reads a signed answer from its status line on: the head, then the whole body (its
// Content-Length when announced, else up to the end of the connection; at most
// kMaxUpdateAnswerBytes), which must pass checkSignedBody and checkRequest. False, with answer
// and ads untouched, for any refusal; what the stream throws when it runs out of time.
bool readSignedUpdateAnswer(core::SocketInputStream& in, const PublicKey& key,
                            const SignedRequest& request, UpdateAnswer* answer, core::Vector* ads);

}  // namespace update

#endif
