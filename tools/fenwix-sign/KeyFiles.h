// The publisher's key files: the secret key as OpenSSL writes an Ed25519 key (PKCS#8 in PEM),
// so that either tool can sign with a key the other made, and the public key as the library
// takes it (base64 of its 32 bytes, on one line).
#ifndef FENWIX_TOOLS_SIGN_KEY_FILES_H
#define FENWIX_TOOLS_SIGN_KEY_FILES_H

#include "update/PublisherKey.h"

#include <sodium.h>

#include <array>
#include <string>

namespace fenwix_sign {

using SecretKey = std::array<unsigned char, crypto_sign_SECRETKEYBYTES>;

std::string base64(const unsigned char* bytes, std::size_t size);

// Makes a new key pair and writes NAME.key (readable and writable by its owner alone) and
// NAME.pub; neither may exist yet. False, with the reason in error, when a file cannot be
// written (nothing is left of a half-made pair).
bool writeKeyPair(const std::string& name, update::PublicKey* publicKey, std::string* error);

// Reads a secret key file (PKCS#8 PEM of an Ed25519 key).
bool readSecretKey(const std::string& path, SecretKey* secret, update::PublicKey* publicKey,
                   std::string* error);

// A public key given as its base64 text, or as the name of a file that holds that text.
bool readPublicKey(const std::string& given, update::PublicKey* key, std::string* error);

}  // namespace fenwix_sign

#endif
