// Signed update answers written the way docs/SIGNED-ANSWERS.md describes them, with key pairs of
// the test's own: the answer's lines, then the block, then the signature over every byte before
// it.
#ifndef FENWIX_TESTS_UPDATE_SIGNING_SUPPORT_H
#define FENWIX_TESTS_UPDATE_SIGNING_SUPPORT_H

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace fenwix_test {

class Signer {
public:
    // A new key pair.
    Signer() {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(public_.data(), secret_.data());
    }
    // The key pair of a fixed seed: the same in every run and in every program.
    explicit Signer(unsigned char seedByte) {
        EXPECT_GE(sodium_init(), 0);
        std::array<unsigned char, crypto_sign_SEEDBYTES> seed;
        seed.fill(seedByte);
        crypto_sign_seed_keypair(public_.data(), secret_.data(), seed.data());
    }

    std::string publicKey() const { return base64(public_.data(), public_.size()); }

    // The signature line of bytes, with its line end.
    std::string signatureLine(const std::string& bytes, const std::string& lineEnd) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr,
                             reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                             secret_.data());
        return "signature " + base64(signature, sizeof signature) + lineEnd;
    }

    static std::string base64(const unsigned char* bytes, std::size_t size) {
        std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
        text.resize(text.size() - 1);
        return text;
    }

private:
    std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_{};
    std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_{};
};

inline std::string sha256Hex(const std::string& bytes) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    char text[2 * sizeof hash + 1];
    sodium_bin2hex(text, sizeof text, hash, sizeof hash);
    return text;
}

// What a signed answer says; the service's own answer unless a test changes it.
struct SignedParts {
    // The answer's lines up to its last ad group, each with its line end.
    std::string answer;
    std::string gameSet = "12";
    std::vector<std::string> versions{"1.0"};
    std::int64_t expires = static_cast<std::int64_t>(std::time(nullptr)) + 3600;
    // Ad id and the bytes of its archive.
    std::vector<std::pair<int, std::string>> archives;
    bool withBlock = true;
    std::string lineEnd = "\r\n";
};

// The body: the answer, the block (unless left out) and the signature line.
inline std::string signedBody(const SignedParts& parts, const Signer& signer) {
    std::string body = parts.answer;
    if (parts.withBlock) {
        const std::string& end = parts.lineEnd;
        body += "SignedAnswer 1" + end + "gameset " + parts.gameSet + end;
        for (const std::string& version : parts.versions) {
            body += "version " + version + end;
        }
        body += "expires " + std::to_string(parts.expires) + end;
        for (const auto& [id, archive] : parts.archives) {
            body += "ad " + std::to_string(id) + " " + std::to_string(archive.size()) + " " +
                    sha256Hex(archive) + end;
        }
    }
    return body + signer.signatureLine(body, parts.lineEnd);
}

}  // namespace fenwix_test

#endif
