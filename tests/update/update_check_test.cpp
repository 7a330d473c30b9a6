// The update request against a scripted server: the request bytes, how every kind of answer is
// read, and whether the announced ads reach the synchronisation.
#include "ads/AdRecord.h"
#include "ads/Catalogues.h"
#include "core/Vector.h"
#include "fenwix.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"
#include "tests/net/short_limits.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TableKeys.h"
#include "tests/support/TempRegistry.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

namespace fx = orvak::fenwix;
using orvak::morliq::UpdateInformation;
using update::requestUpdateInfo;

const std::string kAds = "SOFTWARE\\Orvak\\ads";
const std::string kGame50 = "SOFTWARE\\Orvak\\games\\50";
const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
const std::string kMarker = "CheckDownloadableUpdate\r\n";
const std::string kAd5Url = "http://archive.invalid/5.zip";

// The stored ad 4 and the page of ad 5 are on disk; ad 5 is not stored yet, so once it is
// announced the synchronisation finds its page and stores it without a download.
class UpdateCheckTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        adFolder_ = dir_ + "/ads";
        settings::current.adDir = adFolder_;
        ads::AdRecord* ad = new ads::AdRecord(4);
        ad->setGameIDs("3");
        ad->setFilenameURL("http://archive.invalid/4.zip");
        ad->writeToRegistry();
        ads::adRecords().put("4", ad);
        core::releaseAndDelete(ad);
        writePage(4);
        writePage(5);
    }

    void writePage(int id) const {
        const std::string folder = adFolder_ + "/" + std::to_string(id);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/index.html") << "<html></html>";
    }

    // The game record requests send the skinned id of.
    static void storeGame50() {
        fx::GameRegistryInfo record(50);
        record.setGameSetID(12);
        record.setSkinnedGameID(7);
        record.setVersion("1.0");
        record.writeToRegistry();
    }

    std::string adFolder_;
};

struct AnswerCase {
    const char* name;
    std::string answer;
    bool chunked;
    int result;
    const char* version;
    const char* text;
    // The stored ads afterwards, which the catalogue mirrors.
    std::vector<std::string> ads;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateAnswers : public UpdateCheckTest, public testing::WithParamInterface<AnswerCase> {};

TEST_P(UpdateAnswers, GiveResultAndAds) {
    const AnswerCase& row = GetParam();
    ScriptedServer server(
        {row.chunked
             ? Reply::chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", {row.answer})
             : Reply::bytes(row.answer)});
    UpdateInformation info(50);
    requestUpdateInfo("127.0.0.1", server.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(row.result, info.getUpdateResult());
    EXPECT_EQ(row.version, info.getLatestVersion());
    EXPECT_EQ(row.text, info.getUpdateText());
    std::vector<std::string> stored = subkeys(kAds);
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(row.ads, stored);
    EXPECT_EQ(row.ads, sortedKeys(ads::adRecords()));
    if (std::find(row.ads.begin(), row.ads.end(), "5") != row.ads.end()) {
        const std::vector<std::pair<std::string, RawValue>> announced = {
            {"filenameurl", textValue(kAd5Url)}, {"gameids", textValue("g1 g2")}};
        EXPECT_EQ(announced, values(kAds + "\\5"));
    }
    EXPECT_EQ(1u, server.requests().size());
}

const std::string kAd5 = "5\r\ng1 g2\r\n" + kAd5Url + "\r\n";

std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Groups of 310 bytes each, 1.2 MiB in all.
const int kManyGroups = 4000;
const std::string kDroppedGroup = "0\r\n" + std::string(300, 'g') + "\r\nu\r\n";

// Ad 4 stays unless the answer is read whole and announces other ads.
INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateAnswers,
    testing::Values(
        AnswerCase{"update_with_description",
                   kHead + kMarker + "TRUE\r\n2.0\r\n2\r\nNew levels\r\nFaster loading\r\n0\r\n",
                   false,
                   1,
                   "2.0",
                   "New levels\nFaster loading",
                   {"4"}},
        AnswerCase{"lf_line_ends",
                   "HTTP/1.1 200 OK\nServer: s\n\nCheckDownloadableUpdate\ntrue\n2.0\n2\nA\nB\n0\n",
                   false,
                   1,
                   "2.0",
                   "A\nB",
                   {"4"}},
        // The 1 after the version is the ad count: no description comes without an update.
        AnswerCase{"no_update_announces_one_ad",
                   kHead + kMarker + "false\r\n1.0\r\n1\r\n" + kAd5,
                   false,
                   0,
                   "1.0",
                   " ",
                   {"5"}},
        AnswerCase{"flag_true_without_description",
                   kHead + kMarker + "true\r\n3.1\r\n0\r\n0\r\n",
                   false,
                   1,
                   "3.1",
                   " ",
                   {"4"}},
        AnswerCase{"description_count_not_a_number",
                   kHead + kMarker + "True\r\n3.1\r\nmany\r\n1\r\n" + kAd5,
                   false,
                   1,
                   "3.1",
                   " ",
                   {"5"}},
        AnswerCase{"negative_description_count",
                   kHead + kMarker + "tRUE\r\n3.1\r\n-2\r\n1\r\n" + kAd5,
                   false,
                   1,
                   "3.1",
                   " ",
                   {"5"}},
        AnswerCase{"other_flag_means_no_update",
                   kHead + kMarker + "yes\r\n4.0\r\n1\r\n" + kAd5,
                   false,
                   0,
                   "4.0",
                   " ",
                   {"5"}},
        AnswerCase{"groups_with_id_zero_negative_or_text_dropped",
                   kHead + kMarker + "false\r\n1.0\r\n4\r\n0\r\n1\r\nu0\r\nabc\r\n1\r\nu1\r\n" +
                       "-3\r\n1\r\nu2\r\n" + kAd5,
                   false,
                   0,
                   "1.0",
                   " ",
                   {"5"}},
        // Ad 4 is withdrawn; ad 6 cannot be fetched, so it is not added.
        AnswerCase{
            "unreachable_archive_not_added",
            kHead + kMarker + "false\r\n1.0\r\n1\r\n6\r\n1\r\nhttp://archive.invalid/6.zip\r\n",
            false,
            0,
            "1.0",
            " ",
            {}},
        AnswerCase{"negative_ad_count_means_none",
                   kHead + kMarker + "false\r\n1.0\r\n-1\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {"4"}},
        AnswerCase{"lines_after_the_last_group_ignored",
                   kHead + kMarker + "false\r\n1.0\r\n1\r\n" + kAd5 + "7\r\nx\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {"5"}},
        // Without the publisher's key a signature block is never read, whatever it says.
        AnswerCase{"signature_block_not_read_without_a_key",
                   kHead + kMarker + "false\r\n1.0\r\n1\r\n" + kAd5 +
                       "SignedAnswer 1\r\ngameset 99\r\nversion 7\r\nexpires 0\r\n"
                       "signature AAAA\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {"5"}},
        AnswerCase{"content_length_not_used",
                   "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n" + kMarker +
                       "true\r\n2.0\r\n1\r\nFix\r\n0\r\n",
                   false,
                   1,
                   "2.0",
                   "Fix",
                   {"4"}},
        AnswerCase{"empty_status_line_ends_the_head",
                   "\r\n" + kMarker + "true\r\n2.0\r\n1\r\nFix\r\n0\r\n",
                   false,
                   1,
                   "2.0",
                   "Fix",
                   {"4"}},
        AnswerCase{"lower_case_marker",
                   kHead + "checkdownloadableupdate\r\nfalse\r\n1.0\r\n1\r\n" + kAd5,
                   false,
                   3,
                   "",
                   " ",
                   {"4"}},
        AnswerCase{"marker_with_trailing_space",
                   kHead + "CheckDownloadableUpdate \r\nfalse\r\n1.0\r\n1\r\n" + kAd5,
                   false,
                   3,
                   "",
                   " ",
                   {"4"}},
        AnswerCase{"closed_before_the_marker", kHead, false, 3, "", " ", {"4"}},
        AnswerCase{"closed_after_the_flag", kHead + kMarker + "true\r\n", false, 3, "", " ", {"4"}},
        AnswerCase{"closed_in_the_description",
                   kHead + kMarker + "true\r\n2.0\r\n3\r\none\r\ntwo\r\n",
                   false,
                   3,
                   "2.0",
                   "one\ntwo",
                   {"4"}},
        AnswerCase{"closed_in_the_ad_groups",
                   kHead + kMarker + "false\r\n1.0\r\n2\r\n" + kAd5 + "6\r\n",
                   false,
                   3,
                   "1.0",
                   " ",
                   {"4"}},
        AnswerCase{"closed_before_the_head_ends",
                   "HTTP/1.1 200 OK\r\nServer: s\r\n",
                   false,
                   3,
                   "",
                   " ",
                   {"4"}},
        AnswerCase{"nothing_sent", "", false, 3, "", " ", {"4"}},
        AnswerCase{"http_error_page",
                   "HTTP/1.1 404 Not Found\r\nContent-Type: text/html\r\n\r\n"
                   "<html><body>Not Found</body></html>\r\n",
                   false,
                   3,
                   "",
                   " ",
                   {"4"}},
        AnswerCase{
            "chunked_body", kMarker + "false\r\n1.0\r\n1\r\n" + kAd5, true, 3, "", " ", {"4"}},
        // Read in 32 bits, both ids would be 5. Nothing is left to synchronise.
        AnswerCase{"ids_beyond_32_bits_dropped",
                   kHead + kMarker +
                       "false\r\n1.0\r\n3\r\n4294967301\r\ng9\r\nhttp://archive.invalid/w.zip\r\n" +
                       "-4294967291\r\ng9\r\nhttp://archive.invalid/"
                       "n.zip\r\n2147483648\r\ng9\r\nhttp://archive.invalid/m.zip\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {"4"}},
        AnswerCase{"largest_id_kept",
                   kHead + kMarker +
                       "false\r\n1.0\r\n1\r\n2147483647\r\ng9\r\nhttp://archive.invalid/w.zip\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {}},
        AnswerCase{"duplicate_id_first_group_counts",
                   kHead + kMarker + "false\r\n1.0\r\n2\r\n" + kAd5 +
                       "5\r\ng9\r\nhttp://archive.invalid/other.zip\r\n",
                   false,
                   0,
                   "1.0",
                   " ",
                   {"5"}},
        // Read in 32 bits, the count would be 1: the answer would look whole.
        AnswerCase{"ad_count_beyond_32_bits_not_wrapped",
                   kHead + kMarker + "false\r\n1.0\r\n4294967297\r\n" + kAd5,
                   false,
                   3,
                   "1.0",
                   " ",
                   {"4"}},
        AnswerCase{"description_count_beyond_32_bits_not_wrapped",
                   kHead + kMarker + "true\r\n2.0\r\n4294967298\r\nA\r\nB\r\n0\r\n",
                   false,
                   3,
                   "2.0",
                   "A\nB\n0",
                   {"4"}},
        AnswerCase{
            "description_line_beyond_1_MiB",
            kHead + kMarker + "true\r\n2.0\r\n1\r\n" + std::string(1 << 20, 'd') + "\r\n0\r\n",
            false,
            3,
            "2.0",
            "",
            {"4"}},
        AnswerCase{"ad_groups_beyond_1_MiB",
                   kHead + kMarker + "false\r\n1.0\r\n" + std::to_string(kManyGroups) + "\r\n" +
                       repeated(kDroppedGroup, kManyGroups),
                   false,
                   3,
                   "1.0",
                   " ",
                   {"4"}}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct LateCase {
    const char* name;
    Reply reply;
    const char* version;
};

void PrintTo(const LateCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateOutOfTime : public UpdateCheckTest, public testing::WithParamInterface<LateCase> {};

// With the limits shortened to 300 ms of silence and 1.5 s for an exchange, each check fails
// as one whose server closed at that point does.
TEST_P(UpdateOutOfTime, FailsWithResultThreeAndLeavesTheAds) {
    using namespace std::chrono_literals;
    net_test::ShortLimits limits;
    ScriptedServer server({GetParam().reply});
    UpdateInformation info(50);
    requestUpdateInfo("127.0.0.1", server.port(), "/update", 50, 12, "1.0", &info);

    EXPECT_EQ(3, info.getUpdateResult());
    EXPECT_EQ(GetParam().version, info.getLatestVersion());
    EXPECT_EQ(" ", info.getUpdateText());
    EXPECT_EQ(std::vector<std::string>{"4"}, subkeys(kAds));
    EXPECT_EQ(std::vector<std::string>{"4"}, sortedKeys(ads::adRecords()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateOutOfTime,
    testing::Values(
        LateCase{"never_answers", Reply::never(), ""},
        LateCase{"drips_past_the_exchange_limit",
                 Reply::bytes(kHead + kMarker + "false\r\n1.0\r\n0\r\n")
                     .slowly(std::chrono::milliseconds(20)),
                 ""},
        LateCase{"stalls_in_the_ad_groups",
                 Reply::bytes(kHead + kMarker + "false\r\n1.0\r\n2\r\n" + kAd5).holdingOpen(),
                 "1.0"}),
    [](const testing::TestParamInfo<LateCase>& info) { return info.param.name; });

struct TargetCase {
    const char* name;
    int gameId;
    int gameSetId;
    const char* version;
    const char* target;
};

void PrintTo(const TargetCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateRequest : public UpdateCheckTest, public testing::WithParamInterface<TargetCase> {};

TEST_P(UpdateRequest, IsTheExactGet) {
    const TargetCase& row = GetParam();
    storeGame50();
    ScriptedServer server({Reply::bytes(kHead + kMarker + "false\r\n1.0\r\n0\r\n")});
    UpdateInformation info(row.gameId);
    requestUpdateInfo("localhost", server.port(), "/servlet/update", row.gameId, row.gameSetId,
                      row.version, &info);

    EXPECT_EQ(0, info.getUpdateResult());
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ(std::string("GET ") + row.target +
                  " HTTP/1.1\r\nconnection: close\r\nhost: localhost\r\n\r\n",
              server.requests()[0]);
}

// The skinned id comes from the stored record; game set and version from the caller.
INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateRequest,
    testing::Values(TargetCase{"stored_game", 50, 12, "1.0",
                               "/servlet/update?s=7&g=12&v=%31%2E%30&pid=1"},
                    TargetCase{"game_set_and_version_from_the_caller", 50, 99, "2.5b",
                               "/servlet/update?s=7&g=99&v=%32%2E%35b&pid=1"},
                    TargetCase{"game_without_record", 51, 12, "1.0",
                               "/servlet/update?s=0&g=12&v=%31%2E%30&pid=1"},
                    TargetCase{"version_form_encoded", 50, -3, "1.0 beta-2",
                               "/servlet/update?s=7&g=-3&v=%31%2E%30+beta%2D%32&pid=1"},
                    TargetCase{"empty_version", 50, 0, "", "/servlet/update?s=7&g=0&v=&pid=1"}),
    [](const testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(UpdateCheckTest, StandAloneCheckUsesTheStoredRecordAndLeavesItAlone) {
    storeGame50();
    const auto before = values(kGame50);
    ScriptedServer server({Reply::bytes(kHead + kMarker + "true\r\n1.1\r\n1\r\nFix\r\n0\r\n")});
    settings::process.standaloneGameId = 50;
    settings::current.updateHost = "localhost";
    settings::current.updatePort = server.port();
    settings::current.updateServlet = "/servlet/update";

    UpdateInformation info = Fenwix_StandAlone_CheckUpdate();

    EXPECT_EQ(1, info.getUpdateResult());
    EXPECT_EQ("1.1", info.getLatestVersion());
    EXPECT_EQ("Fix", info.getUpdateText());
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ(
        "GET /servlet/update?s=7&g=12&v=%31%2E%30&pid=1 HTTP/1.1\r\nconnection: close\r\n"
        "host: localhost\r\n\r\n",
        server.requests()[0]);
    EXPECT_EQ(before, values(kGame50));
}

struct ConnectionCase {
    const char* name;
    const char* host;
    bool refusedPort;
};

void PrintTo(const ConnectionCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateConnection : public UpdateCheckTest,
                         public testing::WithParamInterface<ConnectionCase> {};

TEST_P(UpdateConnection, FailureGivesResultThreeAndLeavesTheAds) {
    const ConnectionCase& row = GetParam();
    UpdateInformation info(50);
    requestUpdateInfo(row.host, row.refusedPort ? refusedPort() : 80, "/update", 50, 12, "1.0",
                      &info);
    EXPECT_EQ(3, info.getUpdateResult());
    EXPECT_EQ("", info.getLatestVersion());
    EXPECT_EQ(" ", info.getUpdateText());
    EXPECT_EQ(std::vector<std::string>{"4"}, subkeys(kAds));
    EXPECT_EQ(std::vector<std::string>{"4"}, sortedKeys(ads::adRecords()));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateConnection,
    testing::Values(ConnectionCase{"refused", "127.0.0.1", true},
                    ConnectionCase{"unresolvable_host", "update.invalid", false}),
    [](const testing::TestParamInfo<ConnectionCase>& info) { return info.param.name; });

TEST(ReadUpdateAnswer, HandsOverTheAnnouncedAdsInOrder) {
    ScriptedServer server({Reply::bytes(kHead + kMarker +
                                        "false\r\n1.0\r\n4\r\n7\r\n12 34\r\nhttp://a/7.zip\r\n"
                                        "0\r\nx\r\nhttp://a/0.zip\r\n5\r\n\r\nhttp://a/5.zip\r\n"
                                        "abc\r\ny\r\nhttp://a/abc.zip\r\n")
                               .withoutReading()});
    core::Socket socket("127.0.0.1", server.port());
    core::SocketInputStream* in = socket.getInputStream();
    update::UpdateAnswer answer;
    core::Vector ads;

    EXPECT_TRUE(update::readUpdateAnswer(*in, &answer, &ads));
    EXPECT_FALSE(answer.update);
    EXPECT_EQ("1.0", std::string(answer.latestVersion.c_str()));
    EXPECT_EQ(" ", std::string(answer.text.c_str()));
    struct Expected {
        int id;
        const char* gameIds;
        const char* url;
    };
    const Expected expected[] = {{7, "12 34", "http://a/7.zip"}, {5, "", "http://a/5.zip"}};
    ASSERT_EQ(2, ads.size());
    for (int i = 0; i < 2; ++i) {
        auto* ad = static_cast<ads::AdRecord*>(ads.elementAt(i));
        EXPECT_EQ(expected[i].id, ad->getID());
        EXPECT_EQ(expected[i].gameIds, ad->getGameIDs());
        EXPECT_EQ(expected[i].url, ad->getFilenameURL());
        core::releaseAndDelete(ad);
    }
    socket.close();
    core::releaseAndDelete(in);
}

}  // namespace
}  // namespace fenwix_test
