// A site published with the publisher's secret key: every answer carries its signature block,
// fenwix-sign verifies what nginx serves, and the library's update check, with the public key in
// the store, takes the answers and the ads they announce; a site signed with another key is
// refused whole.
#include "ads/Catalogues.h"
#include "fenwix.h"
#include "settings/Settings.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TableKeys.h"
#include "tests/tools/publish_posix_fixture.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace publish_test {
namespace {

using orvak::morliq::UpdateInformation;

const std::string kOrvak = "SOFTWARE\\Orvak";

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    return text;
}

// The lines of a signed answer's block that name what it answers.
std::vector<std::string> versionLines(const std::string& answer) {
    std::vector<std::string> lines;
    for (std::size_t at = answer.find("\r\nversion "); at != std::string::npos;
         at = answer.find("\r\nversion ", at + 2)) {
        lines.push_back(answer.substr(at + 2, answer.find("\r\n", at + 2) - at - 2));
    }
    return lines;
}

class SignedSite : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        ASSERT_EQ(0, sign({"keygen", path("publisher").string()}).status);
        ASSERT_EQ(0, sign({"keygen", path("other").string()}).status);
        ASSERT_EQ(0, publish(kCatalogue, "routing").status);
        nginx_ = std::make_unique<fenwix_test::NginxServer>(fenwix_test::NginxServer::Extra{
            fileContents(path("routing/nginx/fenwix-maps.conf")),
            fileContents(path("routing/nginx/fenwix-update.conf"))});
        setText(kOrvak, "updatekey", trimmed(fileContents(path("publisher.pub"))));
        ASSERT_TRUE(settings::readSettings());
        settings::current.adDir = path("addir").string();
    }

    Outcome sign(std::vector<std::string> args) const {
        return runProgram(FENWIX_SIGN_PATH, std::move(args));
    }

    // Publishes the catalogue for nginx's port, signed with the key file given, and serves it.
    void serveSigned(const std::string& key) {
        std::string text = kCatalogue;
        text.replace(text.find("PORT"), 4, std::to_string(nginx_->port()));
        writeFile(path("catalogue.txt"), text);
        const Outcome outcome = run({"--key", path(key).string(), "--lifetime", "3600",
                                     path("catalogue.txt").string(), path("out").string()});
        ASSERT_EQ(0, outcome.status) << outcome;
        std::filesystem::copy(path("out/site"), nginx_->root(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }

    UpdateInformation check(int gameSet, const std::string& version) const {
        UpdateInformation info(50);
        update::requestUpdateInfo("127.0.0.1", nginx_->port(), "/update", 50, gameSet, version,
                                  &info);
        return info;
    }

    std::unique_ptr<fenwix_test::NginxServer> nginx_;
};

struct VersionCase {
    const char* label;
    std::string version;
    // The percent-encoded form a game sends.
    std::string encoded;
    // The latest version itself: no update.
    bool latest;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& row) {
    return os << row.label;
}

class SignedAnswers : public SignedSite, public testing::WithParamInterface<VersionCase> {};

// Whichever file answers the version, the game takes it and its ads, and the publisher's check
// of the served answer finds it signed for that game set and version, archives and all.
TEST_P(SignedAnswers, AreTakenAndVerified) {
    const VersionCase& row = GetParam();
    serveSigned("publisher.key");
    UpdateInformation info = check(2001, row.version);
    EXPECT_EQ(row.latest ? 0 : 1, info.getUpdateResult());
    EXPECT_EQ("1.1", info.getLatestVersion());
    EXPECT_EQ((std::vector<std::string>{"11", "12"}), fenwix_test::sortedKeys(ads::adRecords()));
    EXPECT_EQ("<html>twelve</html>", fileContents(settings::current.adDir + "/12/index.html"));

    const Outcome verified =
        sign({"verify", "--key", path("publisher.pub").string(), "--game-set", "2001", "--version",
              row.version, nginx_->url("/update?s=7&g=2001&v=" + row.encoded + "&pid=1")});
    EXPECT_EQ(0, verified.status) << verified;
    EXPECT_NE(std::string::npos, verified.out.find("ad 11: archive verified")) << verified;
    EXPECT_NE(std::string::npos, verified.out.find("ad 12: archive verified")) << verified;
}

INSTANTIATE_TEST_SUITE_P(
    Publish, SignedAnswers,
    testing::Values(VersionCase{"Latest", "1.1", "%31%2E%31", true},
                    VersionCase{"ReleasedBefore", "1.0", "%31%2E%30", false},
                    VersionCase{"FirstReleased", "0.9", "%30%2E%39", false},
                    VersionCase{"Unknown", "1.0.5", "%31%2E%30%2E%35", false},
                    VersionCase{"LatestWithTrailingZero", "1.1.0", "%31%2E%31%2E%30", false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.label); });

// Each game set's answers are signed for it, with its own ads.
TEST_F(SignedSite, OtherGameSetTakesItsOwnAnswer) {
    serveSigned("publisher.key");
    UpdateInformation info = check(3003, "2.0");
    EXPECT_EQ(0, info.getUpdateResult());
    EXPECT_EQ(std::vector<std::string>{"12"}, fenwix_test::sortedKeys(ads::adRecords()));
}

// The answer for a version the catalogue names answers that version alone, so it cannot be
// served to another; the answer for every other version answers all of them.
TEST_F(SignedSite, EachFileNamesTheVersionsItAnswers) {
    serveSigned("publisher.key");
    const std::filesystem::path answers = path("out/site/answers/2001");
    EXPECT_EQ(std::vector<std::string>{"version 1.1"},
              versionLines(fileContents(answers / "1.1.txt")));
    EXPECT_EQ(std::vector<std::string>{"version 1.0"},
              versionLines(fileContents(answers / "1.0.txt")));
    EXPECT_EQ(std::vector<std::string>{"version 0.9"},
              versionLines(fileContents(answers / "0.9.txt")));
    EXPECT_EQ(std::vector<std::string>{"version *"},
              versionLines(fileContents(answers / "older.txt")));

    struct Row {
        const char* file;
        const char* version;
        bool answers;
    };
    for (const Row& row : {Row{"1.0.txt", "0.9", false}, Row{"1.1.txt", "1.0", false},
                           Row{"older.txt", "7.7", true}, Row{"1.0.txt", "1.0", true}}) {
        const Outcome outcome = sign({"verify", "--key", path("publisher.pub").string(), "--root",
                                      path("out/site").string(), "--version", row.version,
                                      (answers / row.file).string()});
        EXPECT_EQ(row.answers ? 0 : 1, outcome.status)
            << row.file << " for " << row.version << ": " << outcome;
    }
}

// The expiry is the publication's time and the lifetime given.
TEST_F(SignedSite, ExpiresAfterTheLifetime) {
    const long long before = static_cast<long long>(std::time(nullptr));
    serveSigned("publisher.key");
    const long long after = static_cast<long long>(std::time(nullptr));
    const std::string answer = fileContents(path("out/site/answers/3003/2.0.txt"));
    const std::size_t at = answer.find("\r\nexpires ");
    ASSERT_NE(std::string::npos, at) << answer;
    const long long expires = std::stoll(answer.substr(at + 10));
    EXPECT_LE(before + 3600, expires);
    EXPECT_GE(after + 3600, expires);
}

// Signed with a key the games were not given: every check fails, and no ad is fetched.
TEST_F(SignedSite, AnotherKeyIsRefused) {
    serveSigned("other.key");
    for (const std::string version : {"1.1", "1.0", "1.0.5"}) {
        EXPECT_EQ(3, check(2001, version).getUpdateResult()) << version;
    }
    EXPECT_TRUE(fenwix_test::sortedKeys(ads::adRecords()).empty());
    EXPECT_FALSE(std::filesystem::exists(settings::current.adDir + "/11"));
    const Outcome verified = sign({"verify", "--key", path("publisher.pub").string(),
                                   nginx_->url("/update?s=7&g=2001&v=%31%2E%30&pid=1")});
    EXPECT_EQ(1, verified.status) << verified;
    EXPECT_NE(std::string::npos, verified.out.find("the signature does not match")) << verified;
}

struct RefusedCase {
    const char* label;
    std::vector<std::string> options;
    const char* message;
};

std::ostream& operator<<(std::ostream& os, const RefusedCase& row) {
    return os << row.label;
}

class RefusedSigning : public PublishTest, public testing::WithParamInterface<RefusedCase> {};

// A key or lifetime that cannot be used stops the publication before anything is written.
TEST_P(RefusedSigning, WritesNothing) {
    const RefusedCase& row = GetParam();
    writeFile(path("catalogue.txt"), "base http://127.0.0.1:8080\ngameset 5\n  latest 1\n");
    writeFile(path("not-a-key.txt"),
              "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    std::vector<std::string> args;
    for (const std::string& option : row.options) {
        args.push_back(option.find('/') == 0 ? path(option.substr(1)).string() : option);
    }
    args.insert(args.end(), {path("catalogue.txt").string(), path("out").string()});
    const Outcome outcome = run(args);
    EXPECT_EQ(2, outcome.status) << outcome;
    EXPECT_NE(std::string::npos, outcome.err.find(row.message)) << outcome;
    EXPECT_FALSE(std::filesystem::exists(path("out")));
}

// An option's value "/name" stands for the file name in the test's folder.
INSTANTIATE_TEST_SUITE_P(
    Publish, RefusedSigning,
    testing::Values(
        RefusedCase{"MissingKeyFile", {"--key", "/absent.key"}, "cannot read"},
        RefusedCase{"NotAKey", {"--key", "/not-a-key.txt"}, "holds no Ed25519"},
        RefusedCase{"LifetimeWithoutKey", {"--lifetime", "60"}, "usage"},
        RefusedCase{"LifetimeZero", {"--key", "/not-a-key.txt", "--lifetime", "0"}, "lifetime"},
        RefusedCase{
            "LifetimeNotSeconds", {"--key", "/not-a-key.txt", "--lifetime", "1d"}, "lifetime"},
        RefusedCase{"KeyTwice", {"--key", "/a.key", "--key", "/b.key"}, "usage"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace publish_test
