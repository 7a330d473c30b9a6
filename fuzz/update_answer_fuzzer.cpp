// Any bytes as the update service's answer: the reader may only stop with EOFException or a
// false result, never crash, hang, leak or end the process, and every ad it hands over must
// carry an id above 0 that no other ad it hands over carries.
//
// The same bytes as the body of a signed answer, checked twice: as they are (a signature
// block that does not verify must be refused), and signed by the fuzzer's own key, so that the
// reading of the answer and its block behind the signature is reached too. A body the key signed
// is never refused for its signature, and an accepted one hands over ads that each carry the
// archive the block signs for them.
#include "ads/AdRecord.h"
#include "core/Vector.h"
#include "fed_connection.h"
#include "update/SignedAnswer.h"
#include "update/UpdateCheck.h"

#include <sodium.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

struct Key {
    update::PublicKey publicKey{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret{};

    Key() {
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
        if (sodium_init() < 0 ||
            crypto_sign_seed_keypair(publicKey.data(), secret.data(), seed.data()) != 0) {
            std::abort();
        }
    }
};

const Key& fuzzKey() {
    static const Key key;
    return key;
}

// Aborts unless every ad is a record with an id above 0 that no other has.
void checkAds(core::Vector* ads) {
    std::set<int> ids;
    for (std::int32_t i = 0; i < ads->size(); ++i) {
        auto* ad = static_cast<ads::AdRecord*>(ads->elementAt(i));
        const bool valid = ad != nullptr && ad->getID() > 0 && ids.insert(ad->getID()).second;
        core::releaseAndDelete(ad);
        if (!valid) {
            std::abort();
        }
    }
}

bool refusedForItsSignature(update::Refusal refusal) {
    return refusal == update::Refusal::noSignature ||
           refusal == update::Refusal::signatureUnreadable ||
           refusal == update::Refusal::signatureWrong;
}

void checkSigned(const std::string& body) {
    auto* ads = new core::Vector;
    const update::CheckedAnswer asGiven = update::checkSignedBody(body, fuzzKey().publicKey, ads);
    // Nothing the fuzzer did not sign can carry its key's signature.
    if (asGiven.refusal == update::Refusal::none) {
        std::abort();
    }
    std::string signedBody = body;
    if (!signedBody.empty() && signedBody.back() != '\n' && signedBody.back() != '\r') {
        signedBody += "\n";
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr,
                         reinterpret_cast<const unsigned char*>(signedBody.data()),
                         signedBody.size(), fuzzKey().secret.data());
    char encoded[sodium_base64_ENCODED_LEN(crypto_sign_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(encoded, sizeof encoded, signature, sizeof signature,
                      sodium_base64_VARIANT_ORIGINAL);
    signedBody += std::string(update::kSignaturePrefix) + encoded + "\r\n";
    const update::CheckedAnswer checked =
        update::checkSignedBody(signedBody, fuzzKey().publicKey, ads);
    if (refusedForItsSignature(checked.refusal) ||
        (checked.refusal != update::Refusal::none && ads->size() != 0)) {
        std::abort();
    }
    checkAds(ads);
    update::checkRequest(checked.block, 12, "1.0", 0);
    core::releaseAndDelete(ads);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fenwix_fuzz::kMaxFedBytes) {
        return -1;
    }
    {
        fenwix_fuzz::FedConnection connection(data, size);
        update::UpdateAnswer answer;
        auto* ads = new core::Vector;
        try {
            update::readUpdateAnswer(connection.input(), &answer, ads);
        } catch (const core::EOFException&) {
            // The answer ended early: what was read so far stays in answer and ads.
        }
        checkAds(ads);
        core::releaseAndDelete(ads);
    }
    checkSigned(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
