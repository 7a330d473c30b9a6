// The hash of an archive as it arrives, in pieces of any size: the same SHA-256 whether the
// body comes whole or cut up, and a signed length and hash that decide whether it is kept.
#include "ads/ArchiveDigest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace archive_digest_test {
namespace {

using ads::ArchiveDigest;
using ads::SignedArchive;

struct DigestCase {
    const char* label;
    std::string body;
    std::size_t piece;
    const char* sha256;
};

std::string million(char c) {
    return std::string(1000000, c);
}

// Feeds body in pieces of at most piece bytes; false when a piece was refused.
bool feed(ArchiveDigest& digest, const std::string& body, std::size_t piece) {
    for (std::size_t at = 0; at < body.size(); at += piece) {
        const std::size_t size = std::min(piece, body.size() - at);
        if (!digest.add(body.data() + at, static_cast<int>(size))) {
            return false;
        }
    }
    return true;
}

class ArchiveDigestHash : public ::testing::TestWithParam<DigestCase> {};

// Known answers (FIPS 180-2's "abc" and one million "a"), in pieces smaller than, equal to and
// larger than what is hashed at a time.
TEST_P(ArchiveDigestHash, IsTheSha256OfTheWholeBody) {
    const DigestCase& row = GetParam();
    ArchiveDigest digest;
    ASSERT_TRUE(feed(digest, row.body, row.piece));
    EXPECT_EQ(static_cast<std::int64_t>(row.body.size()), digest.size());
    EXPECT_EQ(row.sha256, ads::toHex(digest.finish()));
}

const char kEmpty[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
const char kAbc[] = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
const char kMillionA[] = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";

INSTANTIATE_TEST_SUITE_P(
    Rows, ArchiveDigestHash,
    ::testing::Values(DigestCase{"empty", "", 1, kEmpty}, DigestCase{"abc", "abc", 1, kAbc},
                      DigestCase{"million_in_7s", million('a'), 7, kMillionA},
                      DigestCase{"million_in_4k", million('a'), 4096, kMillionA},
                      DigestCase{"million_in_128k", million('a'), 128 * 1024, kMillionA},
                      DigestCase{"million_whole", million('a'), 1000000, kMillionA}),
    [](const ::testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.label); });

SignedArchive signedFor(const std::string& body, const char* sha256) {
    SignedArchive archive;
    archive.size = static_cast<std::int64_t>(body.size());
    EXPECT_TRUE(ads::fromHex(sha256, &archive.sha256));
    return archive;
}

TEST(ArchiveDigestCheck, KeepsOnlyTheSignedLengthAndHash) {
    const std::string body = million('a');
    {
        ArchiveDigest digest(signedFor(body, kMillionA));
        ASSERT_TRUE(feed(digest, body, 5000));
        EXPECT_TRUE(digest.accept());
    }
    {
        // The last byte changed: the length holds, the hash does not.
        std::string changed = body;
        changed.back() = 'b';
        ArchiveDigest digest(signedFor(body, kMillionA));
        ASSERT_TRUE(feed(digest, changed, 5000));
        EXPECT_FALSE(digest.accept());
    }
    {
        // Short by a byte.
        ArchiveDigest digest(signedFor(body, kMillionA));
        ASSERT_TRUE(feed(digest, body.substr(1), 5000));
        EXPECT_FALSE(digest.accept());
    }
    {
        // One byte past the signed length is refused as it comes.
        ArchiveDigest digest(signedFor(body, kMillionA));
        EXPECT_FALSE(feed(digest, body + "a", body.size()));
    }
}

// A digest dropped half way (a download cut off) ends its work without waiting for more.
TEST(ArchiveDigestCheck, ADigestLeftUnfinishedEndsCleanly) {
    ArchiveDigest digest;
    ASSERT_TRUE(feed(digest, million('a'), 300 * 1024));
}

}  // namespace
}  // namespace archive_digest_test
