#include "KeyFiles.h"

#include "NewFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace fenwix_sign {
namespace {

// What an Ed25519 private key in PKCS#8 starts with, before its 32-byte seed (RFC 8410).
const unsigned char kPkcs8Prefix[] = {0x30, 0x2e, 0x02, 0x01, 0x00, 0x30, 0x05, 0x06,
                                      0x03, 0x2b, 0x65, 0x70, 0x04, 0x22, 0x04, 0x20};
const char kPemBegin[] = "-----BEGIN PRIVATE KEY-----";
const char kPemEnd[] = "-----END PRIVATE KEY-----";

bool readText(const std::string& path, std::string* text) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    *text = all.str();
    return static_cast<bool>(in) || in.eof();
}

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

}  // namespace

std::string base64(const unsigned char* bytes, std::size_t size) {
    std::vector<char> text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(text.data(), text.size(), bytes, size, sodium_base64_VARIANT_ORIGINAL);
    return text.data();
}

bool writeKeyPair(const std::string& name, update::PublicKey* publicKey, std::string* error) {
    unsigned char seed[crypto_sign_SEEDBYTES];
    SecretKey secret{};
    randombytes_buf(seed, sizeof seed);
    crypto_sign_seed_keypair(publicKey->data(), secret.data(), seed);
    unsigned char der[sizeof kPkcs8Prefix + sizeof seed];
    std::memcpy(der, kPkcs8Prefix, sizeof kPkcs8Prefix);
    std::memcpy(der + sizeof kPkcs8Prefix, seed, sizeof seed);
    const std::string pem =
        std::string(kPemBegin) + "\n" + base64(der, sizeof der) + "\n" + kPemEnd + "\n";
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(der, sizeof der);
    sodium_memzero(secret.data(), secret.size());
    const std::string secretPath = name + ".key";
    const std::string publicPath = name + ".pub";
    std::string reason;
    if (!writeNewFile(secretPath, pem, true, &reason)) {
        *error = "cannot write " + secretPath + " (it must not exist yet): " + reason;
        return false;
    }
    if (!writeNewFile(publicPath, base64(publicKey->data(), publicKey->size()) + "\n", false,
                      &reason)) {
        *error = "cannot write " + publicPath + " (it must not exist yet): " + reason;
        std::remove(secretPath.c_str());
        return false;
    }
    return true;
}

bool readSecretKey(const std::string& path, SecretKey* secret, update::PublicKey* publicKey,
                   std::string* error) {
    std::string text;
    if (!readText(path, &text)) {
        *error = "cannot read the secret key " + path;
        return false;
    }
    const std::size_t begin = text.find(kPemBegin);
    const std::size_t end = text.find(kPemEnd);
    unsigned char der[sizeof kPkcs8Prefix + crypto_sign_SEEDBYTES];
    std::size_t length = 0;
    const bool read = begin != std::string::npos && end != std::string::npos && end > begin &&
                      sodium_base642bin(der, sizeof der, text.data() + begin + sizeof kPemBegin - 1,
                                        end - begin - (sizeof kPemBegin - 1), " \t\r\n", &length,
                                        nullptr, sodium_base64_VARIANT_ORIGINAL) == 0 &&
                      length == sizeof der &&
                      std::memcmp(der, kPkcs8Prefix, sizeof kPkcs8Prefix) == 0;
    if (read) {
        crypto_sign_seed_keypair(publicKey->data(), secret->data(), der + sizeof kPkcs8Prefix);
    }
    sodium_memzero(der, sizeof der);
    sodium_memzero(text.data(), text.size());
    if (!read) {
        *error = path + " holds no Ed25519 secret key (PKCS#8 PEM, \"" + kPemBegin + "\")";
    }
    return read;
}

bool readPublicKey(const std::string& given, update::PublicKey* key, std::string* error) {
    if (update::decodePublicKey(given, key)) {
        return true;
    }
    std::string text;
    if (!readText(given, &text)) {
        *error = "the public key " + given + " is neither base64 nor a file that can be read";
        return false;
    }
    if (!update::decodePublicKey(trimmed(text), key)) {
        *error = given + " holds no public key (32 bytes in base64 on one line)";
        return false;
    }
    return true;
}

}  // namespace fenwix_sign
