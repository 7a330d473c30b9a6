// SHA-256 through the system's own implementation, which uses the processor's hash
// instructions where it has them: OpenSSL's libcrypto on Linux, the CNG (bcrypt) on Windows.
// A downloaded archive is hashed as it arrives, so the hash's speed is the cost of checking it.
#ifndef FENWIX_PLATFORM_SHA256_H
#define FENWIX_PLATFORM_SHA256_H

#include <array>
#include <cstddef>
#include <memory>

namespace platform {

class Sha256 {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // False when the system could not start a hash; update and finish then do nothing.
    bool ok() const { return state_ != nullptr; }
    void update(const void* bytes, std::size_t size);
    // The hash of everything given; once, after the last update. All zero when not ok().
    Digest finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform

#endif
