#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace platform {

struct Sha256::State {
    EVP_MD_CTX* context = EVP_MD_CTX_new();

    ~State() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (state_->context == nullptr ||
        EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) {
        state_.reset();
    }
}

Sha256::~Sha256() = default;

void Sha256::update(const void* bytes, std::size_t size) {
    if (state_ != nullptr && EVP_DigestUpdate(state_->context, bytes, size) != 1) {
        state_.reset();
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    if (state_ != nullptr && EVP_DigestFinal_ex(state_->context, digest.data(), nullptr) != 1) {
        digest.fill(0);
    }
    return digest;
}

}  // namespace platform
