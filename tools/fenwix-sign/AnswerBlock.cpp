/*
 * Appends the facts of an update answer to its text as lines, signs everything gathered so far
 * with libsodium and adds the signature as the last line.
 */
#include "AnswerBlock.h"

#include "update/SignedAnswer.h"

namespace fenwix_sign {

std::string signedAnswer(const std::string& answer, const BlockFacts& facts,
                         const SecretKey& secret, const std::string& lineEnd) {
    std::string body = answer;
    body += std::string(update::kBlockStart) + lineEnd;
    body += "gameset " + std::to_string(facts.gameSet) + lineEnd;
    if (facts.everyVersion) {
        body += "version *" + lineEnd;
    } else {
        for (const std::string& version : facts.versions) {
            body += "version " + version + lineEnd;
        }
    }
    body += "expires " + std::to_string(facts.expires) + lineEnd;
    for (const SignedAd& ad : facts.ads) {
        body += "ad " + std::to_string(ad.id) + " " + std::to_string(ad.size) + " " +
                ads::toHex(ad.sha256) + lineEnd;
    }
    unsigned char signature[crypto_sign_BYTES];
    // The signature covers the line ends too, so converting them afterwards makes it invalid. Its
    // length is fixed at crypto_sign_BYTES, which is why no length is asked for.
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()),
                         body.size(), secret.data());
    return body + update::kSignaturePrefix + base64(signature, sizeof signature) + lineEnd;
}

}  // namespace fenwix_sign
