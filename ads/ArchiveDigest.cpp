#include "ads/ArchiveDigest.h"

#include <sodium.h>

namespace ads {

struct ArchiveDigest::State {
    crypto_hash_sha256_state sha;
};

// sodium_init is safe from any thread, any number of times; without it nothing is accepted.
ArchiveDigest::ArchiveDigest() : state_(new State), ready_(sodium_init() >= 0) {
    crypto_hash_sha256_init(&state_->sha);
}

ArchiveDigest::ArchiveDigest(const SignedArchive& expected) : ArchiveDigest() {
    expecting_ = true;
    expected_ = expected;
}

ArchiveDigest::~ArchiveDigest() {
    delete state_;
}

bool ArchiveDigest::add(const char* bytes, int size) {
    size_ += size;
    if (expecting_ && size_ > expected_.size) {
        return false;
    }
    crypto_hash_sha256_update(&state_->sha, reinterpret_cast<const unsigned char*>(bytes),
                              static_cast<unsigned long long>(size));
    return true;
}

Sha256 ArchiveDigest::finish() {
    Sha256 hash{};
    crypto_hash_sha256_final(&state_->sha, hash.data());
    return hash;
}

bool ArchiveDigest::accept() {
    if (!expecting_) {
        return true;
    }
    if (!ready_ || size_ != expected_.size) {
        return false;
    }
    const Sha256 hash = finish();
    return sodium_memcmp(hash.data(), expected_.sha256.data(), hash.size()) == 0;
}

std::string toHex(const Sha256& hash) {
    char text[2 * sizeof(Sha256) + 1];
    sodium_bin2hex(text, sizeof text, hash.data(), hash.size());
    return text;
}

bool fromHex(const std::string& text, Sha256* hash) {
    if (text.size() != 2 * hash->size()) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    std::size_t length = 0;
    return sodium_hex2bin(hash->data(), hash->size(), text.c_str(), text.size(), nullptr, &length,
                          nullptr) == 0 &&
           length == hash->size();
}

}  // namespace ads
