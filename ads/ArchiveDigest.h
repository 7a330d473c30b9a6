// What the publisher signed about an ad's archive, and the check of a downloaded body against it.
#ifndef FENWIX_ADS_ARCHIVE_DIGEST_H
#define FENWIX_ADS_ARCHIVE_DIGEST_H

#include "net/Body.h"

#include <array>
#include <cstdint>
#include <string>

namespace ads {

using Sha256 = std::array<unsigned char, 32>;

// An archive as the signed update answer describes it: its exact length in bytes and the
// SHA-256 of those bytes.
struct SignedArchive {
    std::int64_t size = 0;
    Sha256 sha256{};
};

// The SHA-256 of a body as it goes by. With an expected archive, a body is refused as soon as it
// passes the signed length, and accepted at its end only with the signed length and hash.
class ArchiveDigest final : public net::BodyCheck {
public:
    ArchiveDigest();
    explicit ArchiveDigest(const SignedArchive& expected);
    ArchiveDigest(const ArchiveDigest&) = delete;
    ArchiveDigest& operator=(const ArchiveDigest&) = delete;
    ~ArchiveDigest();

    bool add(const char* bytes, int size) override;
    bool accept() override;

    // The bytes added so far.
    std::int64_t size() const { return size_; }
    // The hash of everything added; once only, after the last add.
    Sha256 finish();

private:
    struct State;

    State* state_;
    bool ready_;
    bool expecting_ = false;
    SignedArchive expected_;
    std::int64_t size_ = 0;
};

// Lower-case hexadecimal, and back: false for anything but 64 hexadecimal digits.
std::string toHex(const Sha256& hash);
bool fromHex(const std::string& text, Sha256* hash);

}  // namespace ads

#endif
