// The update check with the publisher's key in the store, against scripted servers that play an
// attacker on the player's path: every answer or archive the key did not sign is refused, and a
// refused answer leaves the store, the ads folder and the catalogue as they were.
#include "ads/Catalogues.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/ScriptedServer.h"
#include "tests/update/signing_support.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::morliq::UpdateInformation;
using Tree = std::vector<std::string>;

const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
const std::string kArchive = zipBytes({{"index.html", "<html>ad 11</html>"}});

// The machine holds ads 4 and 5; the service's answer keeps 4, withdraws 5 and brings 11.
class SignedUpdateTest : public AdFolderTest {
protected:
    void SetUp() override {
        AdFolderTest::SetUp();
        setText(kOrvak, "updatekey", publisher_.publicKey());
        ASSERT_TRUE(settings::readSettings());
        storePresentAd(4, "http://archive.invalid/4.zip", "3");
        storePresentAd(5, "http://archive.invalid/5.zip", "3");
    }

    SignedParts honestParts(const ScriptedServer& archives) const {
        SignedParts parts;
        parts.answer =
            "CheckDownloadableUpdate\r\nfalse\r\n1.0\r\n2\r\n"
            "4\r\n3\r\nhttp://archive.invalid/4.zip\r\n"
            "11\r\n3 4\r\nhttp://127.0.0.1:" +
            std::to_string(archives.port()) + "/ads/11.zip\r\n";
        parts.archives = {{4, "the archive of ad 4"}, {11, kArchive}};
        return parts;
    }

    // What the ads folder holds when exactly these ads are present.
    static Tree treeWith(const std::vector<int>& present) {
        Tree tree;
        for (const int id : present) {
            const std::string folder = std::to_string(id) + "/";
            if (id == 11) {
                tree.insert(tree.end(), {folder, folder + "index.html"});
            } else {
                tree.insert(tree.end(), {folder, folder + "img/", folder + "img/logo.gif",
                                         folder + "index.html"});
            }
        }
        std::sort(tree.begin(), tree.end());
        return tree;
    }

    static std::vector<std::string> keysOf(const std::vector<int>& present) {
        std::vector<std::string> keys;
        for (const int id : present) {
            keys.push_back(std::to_string(id));
        }
        std::sort(keys.begin(), keys.end());
        return keys;
    }

    Signer publisher_;
};

struct Attack {
    const char* name;
    // Changes what is signed; null: the honest answer.
    std::function<void(SignedParts&)> change;
    // Signs with another key than the publisher's.
    bool otherKey;
    // Changes the signed body on its way.
    std::function<std::string(std::string)> tamper;
    // The archive as the path serves it; null: as signed.
    std::function<std::string(const std::string&)> served;
    // 0 or 3; a refused answer asks for no archive.
    int result;
    // The ads present afterwards.
    std::vector<int> present;
};

void PrintTo(const Attack& row, std::ostream* out) {
    *out << row.name;
}

std::string replaced(std::string text, const std::string& token, const std::string& by) {
    const auto at = text.find(token);
    EXPECT_NE(std::string::npos, at) << token;
    if (at != std::string::npos) {
        text.replace(at, token.size(), by);
    }
    return text;
}

class SignedAnswers : public SignedUpdateTest, public testing::WithParamInterface<Attack> {};

TEST_P(SignedAnswers, CountOnlyWhatTheKeySigned) {
    const Attack& row = GetParam();
    const std::string served = row.served ? row.served(kArchive) : kArchive;
    // Kept open after the answer, so that the server can tell whether the body was read.
    ScriptedServer archives({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: " +
                                          std::to_string(served.size()) + "\r\n\r\n" + served)
                                 .awaitingClose()});
    SignedParts parts = honestParts(archives);
    if (row.change) {
        row.change(parts);
    }
    std::string body = signedBody(parts, row.otherKey ? Signer() : publisher_);
    if (row.tamper) {
        body = row.tamper(body);
    }
    ScriptedServer service({Reply::bytes(kHead + body)});
    const Tree before = treeOf(settings::current.adDir);
    const auto storedBefore = values(kAdsKey + "\\4");

    UpdateInformation info(50);
    update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(row.result, info.getUpdateResult());
    EXPECT_EQ(row.result == 3 ? "" : "1.0", info.getLatestVersion());
    EXPECT_EQ(" ", info.getUpdateText());
    EXPECT_EQ(treeWith(row.present), treeOf(settings::current.adDir));
    EXPECT_EQ(keysOf(row.present), subkeys(kAdsKey));
    EXPECT_EQ(keysOf(row.present), sortedKeys(ads::adRecords()));
    EXPECT_EQ(storedBefore, values(kAdsKey + "\\4"));
    if (row.result == 3) {
        EXPECT_EQ(before, treeOf(settings::current.adDir));
        EXPECT_TRUE(archives.requests().empty());
    } else {
        EXPECT_EQ(1u, archives.requests().size());
    }
}

const auto kNoChange = std::function<void(SignedParts&)>();
const auto kUntouched = std::function<std::string(std::string)>();
const auto kAsSigned = std::function<std::string(const std::string&)>();

INSTANTIATE_TEST_SUITE_P(
    Rows, SignedAnswers,
    testing::Values(
        Attack{"signed_answer_brings_and_withdraws_ads",
               kNoChange,
               false,
               kUntouched,
               kAsSigned,
               0,
               {4, 11}},
        Attack{"answer_for_every_version",
               [](SignedParts& p) { p.versions = {"*"}; },
               false,
               kUntouched,
               kAsSigned,
               0,
               {4, 11}},
        Attack{"answer_for_several_versions",
               [](SignedParts& p) {
                   p.versions = {"0.9", "1.0", "1.1"};
               },
               false,
               kUntouched,
               kAsSigned,
               0,
               {4, 11}},
        Attack{"lf_line_ends",
               [](SignedParts& p) {
                   p.lineEnd = "\n";
                   p.answer.erase(std::remove(p.answer.begin(), p.answer.end(), '\r'),
                                  p.answer.end());
               },
               false,
               kUntouched,
               kAsSigned,
               0,
               {4, 11}},
        Attack{"forged_signature", kNoChange, true, kUntouched, kAsSigned, 3, {4, 5}},
        Attack{"valid_block_over_a_changed_body",
               kNoChange,
               false,
               [](std::string body) { return replaced(body, "127.0.0.1:", "127.0.0.2:"); },
               kAsSigned,
               3,
               {4, 5}},
        Attack{"withdrawal_of_every_ad_in_a_changed_body",
               kNoChange,
               false,
               [](std::string body) { return replaced(body, "1.0\r\n2\r\n", "1.0\r\n0\r\n"); },
               kAsSigned,
               3,
               {4, 5}},
        Attack{"signature_bytes_changed",
               kNoChange,
               false,
               [](std::string body) { return replaced(body, "signature ", "signature A"); },
               kAsSigned,
               3,
               {4, 5}},
        Attack{"expired_answer_replayed",
               [](SignedParts& p) { p.expires = std::time(nullptr) - 60; },
               false,
               kUntouched,
               kAsSigned,
               3,
               {4, 5}},
        Attack{"answer_for_another_game_set",
               [](SignedParts& p) { p.gameSet = "13"; },
               false,
               kUntouched,
               kAsSigned,
               3,
               {4, 5}},
        Attack{"answer_for_another_version",
               [](SignedParts& p) {
                   p.versions = {"0.9", "1.1"};
               },
               false,
               kUntouched,
               kAsSigned,
               3,
               {4, 5}},
        Attack{"no_block_at_all",
               kNoChange,
               false,
               [](std::string body) { return body.substr(0, body.find("SignedAnswer 1")); },
               kAsSigned,
               3,
               {4, 5}},
        Attack{"signature_without_a_block",
               [](SignedParts& p) { p.withBlock = false; },
               false,
               kUntouched,
               kAsSigned,
               3,
               {4, 5}},
        Attack{"announced_ad_without_its_archive",
               [](SignedParts& p) { p.archives.pop_back(); },
               false,
               kUntouched,
               kAsSigned,
               3,
               {4, 5}},
        Attack{"lines_after_the_signature",
               kNoChange,
               false,
               [](std::string body) { return body + "0\r\n"; },
               kAsSigned,
               3,
               {4, 5}},
        Attack{"archive_swapped_after_signing",
               kNoChange,
               false,
               kUntouched,
               [](const std::string& archive) {
                   return replaced(archive, "<html>ad 11</html>", "<html>evil!</html>");
               },
               0,
               {4}},
        Attack{"archive_longer_than_signed",
               kNoChange,
               false,
               kUntouched,
               [](const std::string& archive) { return archive + std::string(1 << 20, 'x'); },
               0,
               {4}}),
    [](const testing::TestParamInfo<Attack>& info) { return info.param.name; });

TEST_F(SignedUpdateTest, ArchiveLongerThanSignedIsCutBeforeItsBody) {
    if (!unreadCloseResets()) {
        GTEST_SKIP() << "this system ends a connection closed with bytes unread normally, so the "
                        "server cannot tell how much of the archive was read";
    }
    const std::string longer = kArchive + std::string(256 << 10, 'x');
    ScriptedServer archives({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: " +
                                          std::to_string(longer.size()) + "\r\n\r\n" + longer)
                                 .awaitingClose()});
    ScriptedServer service({Reply::bytes(kHead + signedBody(honestParts(archives), publisher_))});
    UpdateInformation info(50);
    update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(0, info.getUpdateResult());
    ASSERT_TRUE(archives.waitForServed(1));
    EXPECT_TRUE(archives.seen().at(0).answerLeftUnread);
    EXPECT_EQ(treeWith({4}), treeOf(settings::current.adDir));
}

TEST_F(SignedUpdateTest, KeyThatCannotBeReadRefusesEveryAnswerWithoutAsking) {
    setText(kOrvak, "updatekey", "not a key");
    ASSERT_TRUE(settings::readSettings());
    ScriptedServer service({});
    UpdateInformation info(50);
    update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(3, info.getUpdateResult());
    EXPECT_TRUE(service.requests().empty());
    EXPECT_EQ(treeWith({4, 5}), treeOf(settings::current.adDir));
    EXPECT_EQ(keysOf({4, 5}), subkeys(kAdsKey));
}

TEST_F(SignedUpdateTest, AnswerFramedByItsContentLength) {
    ScriptedServer archives({archiveReply(kArchive)});
    const std::string body = signedBody(honestParts(archives), publisher_);
    // Bytes after the announced length are not part of the answer.
    ScriptedServer service(
        {Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body + "trailing bytes")});
    UpdateInformation info(50);
    update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(0, info.getUpdateResult());
    EXPECT_EQ(keysOf({4, 11}), subkeys(kAdsKey));
}

}  // namespace
}  // namespace fenwix_test
