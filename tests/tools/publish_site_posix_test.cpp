// A published site served by a real nginx with the routing the tool wrote, and read by the
// library's own update check: every version a player may send gets its answer and the ads.
#include "ads/Catalogues.h"
#include "fenwix.h"
#include "settings/Settings.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TableKeys.h"
#include "tests/tools/publish_posix_fixture.h"
#include "update/UpdateCheck.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace publish_test {
namespace {

using orvak::morliq::UpdateInformation;

const std::string kNotes = "Faster targets.\n  Indented & <marked>.";

class PublishedSite : public PublishTest {
protected:
    void SetUp() override {
        PublishTest::SetUp();
        // The routing does not depend on the base address, so a first publication gives nginx
        // its configuration; the second, with the port nginx got, gives the site.
        ASSERT_EQ(0, publish(kCatalogue, "routing").status);
        nginx_ = std::make_unique<fenwix_test::NginxServer>(fenwix_test::NginxServer::Extra{
            fileContents(path("routing/nginx/fenwix-maps.conf")),
            fileContents(path("routing/nginx/fenwix-update.conf"))});
        const Outcome outcome = publish(kCatalogue, "out", nginx_->port());
        ASSERT_EQ(0, outcome.status) << outcome;
        std::filesystem::copy(path("out/site"), nginx_->root(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        adFolder_ = path("addir").string();
        settings::current.adDir = adFolder_;
    }

    UpdateInformation check(int gameSet, const std::string& version) const {
        UpdateInformation info(50);
        update::requestUpdateInfo("127.0.0.1", nginx_->port(), "/update", 50, gameSet, version,
                                  &info);
        return info;
    }

    // The body nginx sends for target, asked for as it is, with no encoding of the library's.
    std::string rawBody(const std::string& target) const {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(nginx_->port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::string response;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string request =
                "GET " + target + " HTTP/1.1\r\nhost: localhost\r\nconnection: close\r\n\r\n";
            if (::send(fd, request.data(), request.size(), 0) ==
                static_cast<ssize_t>(request.size())) {
                char block[4096];
                for (ssize_t got; (got = ::recv(fd, block, sizeof block, 0)) > 0;) {
                    response.append(block, static_cast<std::size_t>(got));
                }
            }
        }
        ::close(fd);
        const auto body = response.find("\r\n\r\n");
        return body == std::string::npos ? response : response.substr(body + 4);
    }

    std::unique_ptr<fenwix_test::NginxServer> nginx_;
    std::string adFolder_;
};

struct VersionCase {
    const char* label;
    std::string version;
    // The latest version itself: no update, no notes.
    bool latest;
};

std::ostream& operator<<(std::ostream& os, const VersionCase& row) {
    return os << row.label;
}

class PublishedAnswers : public PublishedSite, public testing::WithParamInterface<VersionCase> {};

TEST_P(PublishedAnswers, GetTheirAnswerAndTheAds) {
    const VersionCase& row = GetParam();
    UpdateInformation info = check(2001, row.version);
    EXPECT_EQ(row.latest ? 0 : 1, info.getUpdateResult());
    EXPECT_EQ("1.1", info.getLatestVersion());
    EXPECT_EQ(row.latest ? " " : kNotes, info.getUpdateText());
    EXPECT_EQ((std::vector<std::string>{"11", "12"}), fenwix_test::sortedKeys(ads::adRecords()));
    EXPECT_EQ("<html>eleven</html>", fileContents(adFolder_ + "/11/index.html"));
    EXPECT_EQ("body { color: red; }", fileContents(adFolder_ + "/11/ad.css"));
    EXPECT_EQ(std::string("GIF89a\0\1\2", 9), fileContents(adFolder_ + "/11/img/logo.gif"));
    EXPECT_EQ("<html>twelve</html>", fileContents(adFolder_ + "/12/index.html"));
}

INSTANTIATE_TEST_SUITE_P(
    Publish, PublishedAnswers,
    testing::Values(VersionCase{"Latest", "1.1", true}, VersionCase{"ReleasedBefore", "1.0", false},
                    VersionCase{"FirstReleased", "0.9", false},
                    VersionCase{"UnknownBetween", "1.0.5", false},
                    VersionCase{"UnknownNewer", "2.0", false},
                    VersionCase{"LatestWithTrailingZero", "1.1.0", false},
                    VersionCase{"Empty", "", false},
                    VersionCase{"ParentFolders", "../../../../etc/passwd", false},
                    VersionCase{"LatestThenParent", "1.1/../1.0", false},
                    VersionCase{"AnswerFileName", "1.1.txt", false},
                    VersionCase{"AnswerPath", "answers/2001/1.1.txt", false},
                    VersionCase{"EncodedDots", "%2E%2E%2F%2E%2E%2Fnginx.conf", false},
                    VersionCase{"LatestThenNewline", "1.1\n", false},
                    VersionCase{"LatestThenQuery", "1.1&v=1.0", false}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.label); });

// Each game set gets the ads shown to it alone.
TEST_F(PublishedSite, OtherGameSetGetsItsOwnAds) {
    UpdateInformation info = check(3003, "2.0");
    EXPECT_EQ(0, info.getUpdateResult());
    EXPECT_EQ("2.0", info.getLatestVersion());
    EXPECT_EQ(std::vector<std::string>{"12"}, fenwix_test::sortedKeys(ads::adRecords()));
}

// A game set the catalogue does not hold has no answer: the check fails.
TEST_F(PublishedSite, UnknownGameSetFails) {
    EXPECT_EQ(3, check(4004, "1.1").getUpdateResult());
    EXPECT_EQ(3, check(20010, "1.1").getUpdateResult());
}

// Clients that encode less than the library, or in lower case, reach the same answers.
TEST_F(PublishedSite, EveryEncodingOfAKnownVersionMatches) {
    const std::string latest = fileContents(path("out/site/answers/2001/1.1.txt"));
    const std::string older = fileContents(path("out/site/answers/2001/older.txt"));
    ASSERT_EQ(0u, latest.find("CheckDownloadableUpdate\r\nfalse\r\n1.1\r\n2\r\n11\r\n"));
    EXPECT_EQ(latest, rawBody("/update?s=7&g=2001&v=1.1&pid=1"));
    EXPECT_EQ(latest, rawBody("/update?s=7&g=%32001&v=1%2e1&pid=1"));
    EXPECT_EQ(latest, rawBody("/update?pid=1&v=%31%2E%31&g=2001"));
    EXPECT_EQ(older, rawBody("/update?s=7&g=2001&pid=1"));
    EXPECT_EQ(older, rawBody("/update?s=7&g=2001&v=1.1%2F..%2F1.1&pid=1"));
    EXPECT_EQ(older, rawBody("/update?s=7&g=2001&v=1.1/../../nginx.conf&pid=1"));
    EXPECT_EQ(older, rawBody("/update?s=7&g=2001&v=1.1%00&pid=1"));
}

}  // namespace
}  // namespace publish_test
