// The check of a signed answer's body on its own: which refusal each fault of the signature,
// the answer or the block gives (the publisher's tool puts these into words), and how a checked
// block is held to the request.
#include "tests/update/signing_support.h"
#include "update/PublisherKey.h"
#include "update/SignedAnswer.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace fenwix_test {
namespace {

using update::Refusal;

// Feeds hand-made bodies to the signature check and hand-made blocks to the request check, and
// compares the refusal each one gives. The helpers below build bodies at three levels: a complete
// honest one, one with chosen block lines, and one with arbitrary signed bytes. Signing the faulty
// text correctly lets a row get past the signature and reach the fault it is about. Two
// parameterised suites run the rows, and a last test covers the text form of the public key.
const std::string kAnswer =
    "CheckDownloadableUpdate\r\ntrue\r\n1.1\r\n1\r\nFix\r\n1\r\n11\r\n3\r\nhttp://a/11.zip\r\n";

// One signer, made on the first call, serves every row, so the bodies and the key that SignedBody
// decodes belong together. Rows that need a foreign signature make their own Signer(8).
const Signer& publisher() {
    static const Signer signer(7);
    return signer;
}

// Returns a fresh copy each time, so a row can alter its parts without affecting the others.
SignedParts honest() {
    SignedParts parts;
    parts.answer = kAnswer;
    parts.archives = {{11, "archive 11"}};
    return parts;
}

// The header lines are valid and the signature covers them together with the given lines, so a
// refusal can only come from those lines or from how they match ad 11 in kAnswer.
std::string withBlockLines(const std::string& lines) {
    const std::string body = kAnswer + "SignedAnswer 1\r\ngameset 12\r\nversion 1.0\r\n" +
                             "expires 99999999999\r\n" + lines;
    return body + publisher().signatureLine(body, "\r\n");
}

// Signs any bytes as they are, even an answer that is cut off or has no block.
std::string signedAs(const std::string& bytes) {
    return bytes + publisher().signatureLine(bytes, "\r\n");
}

// The fields are the ad's number, the archive's size and its SHA-256. "archive 11" has 10
// characters, hence the 10.
const std::string kAd11 = "ad 11 10 " + sha256Hex("archive 11") + "\r\n";

// The body is a function so that hashing and signing happen when the test runs, not while the rows
// are registered. The detail is the offending line without its line end, or an ad's number, or
// empty when there is nothing to quote.
struct BodyCase {
    const char* name;
    std::function<std::string()> body;
    Refusal refusal;
    std::string detail;
};

// GoogleTest finds this by argument-dependent lookup; without it a failing row would be printed as
// raw bytes.
void PrintTo(const BodyCase& row, std::ostream* out) {
    *out << row.name;
}

class SignedBody : public testing::TestWithParam<BodyCase> {};

TEST_P(SignedBody, IsRefusedForItsFault) {
    update::PublicKey key{};
    ASSERT_TRUE(update::decodePublicKey(publisher().publicKey(), &key));
    core::Vector ads;
    const update::CheckedAnswer checked = update::checkSignedBody(GetParam().body(), key, &ads);
    EXPECT_EQ(GetParam().refusal, checked.refusal);
    EXPECT_EQ(GetParam().detail, checked.detail);
    // Each accepted row announces exactly one ad. A refused body must leave the list empty, even
    // when the answer itself was readable and only the block was at fault.
    EXPECT_EQ(GetParam().refusal == Refusal::none ? 1 : 0, ads.size());
}

// The rows follow the order of the checks: signature, answer, block, then the match between
// announced and signed ads. 84 base64 characters decode to just 63 bytes, and 268435457 is one
// byte more than 256 MiB. Without a version line the detail names the expires line found in its
// place. The names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, SignedBody,
    testing::Values(
        BodyCase{"honest", [] { return signedBody(honest(), publisher()); }, Refusal::none, ""},
        BodyCase{"lone_cr_line_ends",
                 [] {
                     // A "false" answer has no text lines, so the 1 after the version counts ads
                     // here, whereas in kAnswer the first 1 counts the line "Fix".
                     SignedParts parts = honest();
                     parts.lineEnd = "\r";
                     parts.answer = "CheckDownloadableUpdate\rfalse\r1.1\r1\r11\r3\rhttp://a\r";
                     return signedBody(parts, publisher());
                 },
                 Refusal::none, ""},
        BodyCase{"signature_line_without_line_end",
                 [] {
                     const std::string body = signedBody(honest(), publisher());
                     // Drops the two characters of the final CRLF.
                     return body.substr(0, body.size() - 2);
                 },
                 Refusal::none, ""},
        BodyCase{"unsigned", [] { return kAnswer; }, Refusal::noSignature, ""},
        BodyCase{"empty", [] { return std::string(); }, Refusal::noSignature, ""},
        BodyCase{"signature_not_base64", [] { return kAnswer + "signature ***\r\n"; },
                 Refusal::signatureUnreadable, ""},
        BodyCase{"signature_too_short",
                 [] { return kAnswer + "signature " + std::string(84, 'A') + "\r\n"; },
                 Refusal::signatureUnreadable, ""},
        BodyCase{"another_key", [] { return signedBody(honest(), Signer(8)); },
                 Refusal::signatureWrong, ""},
        BodyCase{"another_marker",
                 [] { return signedAs("checkdownloadableupdate\r\nfalse\r\n1.0\r\n0\r\n"); },
                 Refusal::answerIncomplete, ""},
        BodyCase{"ends_in_the_ad_groups",
                 [] { return signedAs("CheckDownloadableUpdate\r\nfalse\r\n1.0\r\n1\r\n11\r\n"); },
                 Refusal::answerIncomplete, ""},
        BodyCase{"no_block", [] { return signedAs(kAnswer); }, Refusal::blockMalformed, ""},
        BodyCase{"other_block_format", [] { return signedAs(kAnswer + "SignedAnswer 2\r\n"); },
                 Refusal::blockMalformed, "SignedAnswer 2"},
        BodyCase{"game_set_not_a_number",
                 [] { return signedAs(kAnswer + "SignedAnswer 1\r\ngameset 12a\r\n"); },
                 Refusal::blockMalformed, "gameset 12a"},
        BodyCase{"no_version",
                 [] { return signedAs(kAnswer + "SignedAnswer 1\r\ngameset 12\r\nexpires 5\r\n"); },
                 Refusal::blockMalformed, "expires 5"},
        BodyCase{"no_expiry",
                 [] { return signedAs(kAnswer + "SignedAnswer 1\r\ngameset 12\r\nversion 1\r\n"); },
                 Refusal::blockMalformed, ""},
        BodyCase{"unknown_line", [] { return withBlockLines(kAd11 + "hello\r\n"); },
                 Refusal::blockMalformed, "hello"},
        BodyCase{"hash_not_hexadecimal",
                 [] { return withBlockLines("ad 11 10 " + std::string(64, 'g') + "\r\n"); },
                 Refusal::blockMalformed, "ad 11 10 " + std::string(64, 'g')},
        BodyCase{"size_beyond_the_archive_limit",
                 [] { return withBlockLines("ad 11 268435457 " + sha256Hex("x") + "\r\n"); },
                 Refusal::blockMalformed, "ad 11 268435457 " + sha256Hex("x")},
        BodyCase{"ad_signed_twice", [] { return withBlockLines(kAd11 + kAd11); },
                 Refusal::blockMalformed, "ad 11 10 " + sha256Hex("archive 11")},
        BodyCase{"announced_ad_not_signed", [] { return withBlockLines(""); }, Refusal::adNotSigned,
                 "11"},
        BodyCase{"archive_of_an_ad_not_announced",
                 [] { return withBlockLines(kAd11 + "ad 12 10 " + sha256Hex("a") + "\r\n"); },
                 Refusal::adNotAnnounced, "12"}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

struct RequestCase {
    const char* name;
    std::int64_t gameSet;
    const char* version;
    std::int64_t now;
    Refusal refusal;
};

void PrintTo(const RequestCase& row, std::ostream* out) {
    *out << row.name;
}

class SignedRequest : public testing::TestWithParam<RequestCase> {};

// The block answers game set 12, versions "1.0" and "1.0 beta", up to second 1000.
TEST_P(SignedRequest, MustBeWhatTheBlockAnswers) {
    // Filled in directly, so no signing or parsing takes part. The otherVersion rows also rely on
    // everyVersion being off by default.
    update::SignatureBlock block;
    block.gameSet = 12;
    block.versions = {"1.0", "1.0 beta"};
    block.expires = 1000;
    const RequestCase& row = GetParam();
    EXPECT_EQ(row.refusal, update::checkRequest(block, row.gameSet, row.version, row.now));
    // The flag lifts the version check alone: "1.0.0" now passes, while game set 13 and second
    // 1001 are refused as before.
    block.everyVersion = true;
    EXPECT_EQ(row.refusal == Refusal::otherVersion ? Refusal::none : row.refusal,
              update::checkRequest(block, row.gameSet, row.version, row.now));
}

// The expiry second itself still counts, so 1000 passes and 1001 does not. Versions are compared
// as whole text, which makes "1.0.0" differ from "1.0".
INSTANTIATE_TEST_SUITE_P(
    Rows, SignedRequest,
    testing::Values(RequestCase{"answered", 12, "1.0", 999, Refusal::none},
                    RequestCase{"version_with_a_space", 12, "1.0 beta", 999, Refusal::none},
                    RequestCase{"last_second", 12, "1.0", 1000, Refusal::none},
                    RequestCase{"expired", 12, "1.0", 1001, Refusal::expired},
                    RequestCase{"another_game_set", 13, "1.0", 999, Refusal::otherGameSet},
                    RequestCase{"version_compared_as_text", 12, "1.0.0", 999,
                                Refusal::otherVersion},
                    RequestCase{"empty_version", 12, "", 999, Refusal::otherVersion}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

TEST(PublicKeyText, IsBase64OfThirtyTwoBytes) {
    update::PublicKey key{};
    EXPECT_TRUE(update::decodePublicKey(publisher().publicKey(), &key));
    // "AAAA" gives 3 bytes. The text of 40 A's plus "AA==" is 44 characters long, like a real key,
    // but decodes to 31 bytes. The last one is a valid key spoiled by a trailing newline.
    const std::string refused[] = {"", "not a key", "AAAA",
                                   std::string(40, 'A') + "AA==", publisher().publicKey() + "\n"};
    for (const std::string& text : refused) {
        EXPECT_FALSE(update::decodePublicKey(text, &key)) << text;
    }
}

}  // namespace
}  // namespace fenwix_test
