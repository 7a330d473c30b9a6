// The signature block that ends a signed update answer (docs/SIGNED-ANSWERS.md), written and
// signed in one place for every tool that signs: fenwix-sign for an answer file, fenwix-publish
// for each answer of a site.
#ifndef FENWIX_TOOLS_SIGN_ANSWER_BLOCK_H
#define FENWIX_TOOLS_SIGN_ANSWER_BLOCK_H

#include "KeyFiles.h"
#include "ads/ArchiveDigest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fenwix_sign {

// An announced ad's archive as the block signs it.
struct SignedAd {
    int id = 0;
    std::int64_t size = 0;
    ads::Sha256 sha256{};
};

struct BlockFacts {
    long long gameSet = 0;
    // True: "version *", and versions is not read.
    bool everyVersion = false;
    std::vector<std::string> versions;
    // Seconds since 1970 (UTC): the last second the answer holds.
    long long expires = 0;
    // One for every ad the answer announces, in any order.
    std::vector<SignedAd> ads;
};

// answer, which ends with its last ad group's line end, followed by the block's lines and the
// signature line, each ended with lineEnd; the signature is secret's over every byte before it.
std::string signedAnswer(const std::string& answer, const BlockFacts& facts,
                         const SecretKey& secret, const std::string& lineEnd);

}  // namespace fenwix_sign

#endif
