#include "platform/Sha256.h"

#include <windows.h>
// After windows.h, whose types it uses.
#include <bcrypt.h>

namespace platform {

struct Sha256::State {
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    BCRYPT_HASH_HANDLE hash = nullptr;

    ~State() {
        if (hash != nullptr) {
            BCryptDestroyHash(hash);
        }
        if (algorithm != nullptr) {
            BCryptCloseAlgorithmProvider(algorithm, 0);
        }
    }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    // The hash object's memory is left to the system (null buffer), as every supported system
    // allows.
    if (!BCRYPT_SUCCESS(
            BCryptOpenAlgorithmProvider(&state_->algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0)) ||
        !BCRYPT_SUCCESS(
            BCryptCreateHash(state_->algorithm, &state_->hash, nullptr, 0, nullptr, 0, 0))) {
        state_.reset();
    }
}

Sha256::~Sha256() = default;

void Sha256::update(const void* bytes, std::size_t size) {
    // BCryptHashData takes at most a ULONG's worth at a time.
    const auto* next = static_cast<const unsigned char*>(bytes);
    while (state_ != nullptr && size > 0) {
        const ULONG piece = size > 0x40000000u ? 0x40000000u : static_cast<ULONG>(size);
        if (!BCRYPT_SUCCESS(BCryptHashData(state_->hash, const_cast<PUCHAR>(next), piece, 0))) {
            state_.reset();
            return;
        }
        next += piece;
        size -= piece;
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    if (state_ != nullptr &&
        !BCRYPT_SUCCESS(BCryptFinishHash(state_->hash, digest.data(), digest.size(), 0))) {
        digest.fill(0);
    }
    return digest;
}

}  // namespace platform
