// The console's data as the page reads them: GET /console/api/... through a real nginx to
// fenwix-inbox, on both stores, with reports and update checks seeded.
#include "console_posix_fixture.h"

#include "net/Http.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

using nlohmann::json;

// The lines of a log once it has at least count of them (nginx writes a line after it answered).
std::size_t waitForLines(const std::string& path, std::size_t count) {
    // The wait is bounded at 5 s. Past that the smaller count is returned and not an error, so the
    // caller's comparison fails and shows how many lines there were.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        // The log is read from its start in each round, so lines is the total and not what was
        // added.
        std::istringstream text(readWhole(path));
        std::size_t lines = 0;
        for (std::string line; std::getline(text, line);) {
            ++lines;
        }
        if (lines >= count || std::chrono::steady_clock::now() > deadline) {
            return lines;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The game set of that name in an answer's gameSets (null for none).
const json& gameSet(const json& answer, const json& name) {
    // The reference points into answer, which must outlive it. The comparison is by JSON type as
    // well as value: "12" finds the string, nullptr the null.
    for (const json& set : answer.at("gameSets")) {
        if (set.at("gameSet") == name) {
            return set;
        }
    }
    throw std::runtime_error("no game set " + name.dump() + " in " + answer.dump());
}

// Runs its tests once for each kind of store. The constructor does not start the site: a test
// first puts its reports or log lines in place, then calls startSite, and may use get after that,
// since get needs site_.
class ConsoleApiTest : public testing::TestWithParam<StoreKind> {
protected:
    ConsoleApiTest() : store_(GetParam()) {}

    void startSite(ChecksLogOption checks) {
        site_ = std::make_unique<InboxSite>(store_, SiteLimits{}, 1, checks);
    }

    // The JSON of a GET of path; fails the test for another status or type.
    json get(const std::string& path) const {
        // These are EXPECTs because a function that returns a value cannot use ASSERT; a body that
        // is no JSON still ends the test, as parse throws.
        const std::string answer = httpExchange(site_->port(), getRequest(path));
        EXPECT_EQ(200, statusOf(answer)) << answer << site_->workerLog();
        EXPECT_EQ("application/json; charset=utf-8", headerOf(answer, "content-type"));
        EXPECT_EQ("nosniff", headerOf(answer, "x-content-type-options"));
        return json::parse(bodyOf(answer));
    }

    // Declared before site_, so destroyed after it: InboxSite keeps a reference to the store, and
    // its workers are stopped before the store's folder is removed.
    TestStore store_;
    std::unique_ptr<InboxSite> site_;
};

TEST_P(ConsoleApiTest, ReportsOfEachGameSetByDayGroupAndNewest) {
    // The seven seeded reports take ids 1 to 7 in their order, so the one posted below comes
    // eighth.
    seedReports(store_);
    startSite(ChecksLogOption::off);
    // One more through nginx, as a game posts it.
    ASSERT_TRUE(net::postForm(libraryReport("99", "Division by zero in scoring"), site_->url()));

    const json answer = get("/console/api/reports?ignored=1");
    std::vector<json> order;
    for (const json& set : answer.at("gameSets")) {
        order.push_back(set.at("gameSet"));
    }
    EXPECT_EQ((std::vector<json>{"12", "99", nullptr}), order);

    // Ids 1, 2, 3, 5 and 6 name game set 12. Ids 2, 3 and 5 form one group, which leaves the
    // hostile text and the memory fault with a group each.
    const json& twelve = gameSet(answer, "12");
    EXPECT_EQ(5, twelve.at("reports"));
    EXPECT_EQ(3, twelve.at("groups"));
    EXPECT_EQ(json::parse(R"([{"day":"2026-12-30","count":1},{"day":"2027-01-01","count":2},
                              {"day":"2027-01-02","count":2}])"),
              twelve.at("perDay"));
    // The three texts differ in address and round number, yet share a signature. The group shows
    // its oldest report: id 2 gives firstId, firstSeen and customText, while lastSeen is from id
    // 5.
    const json& largest = twelve.at("topGroups").at(0);
    EXPECT_EQ(3, largest.at("count"));
    EXPECT_EQ(2, largest.at("firstId"));
    EXPECT_EQ("2027-01-01T08:00:00Z", largest.at("firstSeen"));
    EXPECT_EQ("2027-01-02T10:00:00Z", largest.at("lastSeen"));
    EXPECT_EQ("Access violation at 0x0040a1f2 in round 3", largest.at("customText"));
    EXPECT_EQ(inbox::signatureOf("Access violation at 0x0040a1f2 in round 3"),
              largest.at("signature"));
    EXPECT_EQ(1, twelve.at("topGroups").at(1).at("count"));

    // Newest first, every field; the oldest holds text that must arrive exactly as sent.
    const json& latest = twelve.at("latest");
    ASSERT_EQ(5u, latest.size());
    EXPECT_EQ(6, latest.at(0).at("id"));
    const json& hostile = latest.at(4);
    EXPECT_EQ(kHostileText, hostile.at("customText"));
    EXPECT_EQ(libraryReport("12", kHostileText), hostile.at("raw"));
    EXPECT_EQ("2026-12-30T12:00:00Z", hostile.at("receivedAt"));
    EXPECT_EQ("Orvak debug report", hostile.at("heading"));
    EXPECT_EQ("12", hostile.at("product"));
    EXPECT_EQ("34", hostile.at("skinnedGame"));
    EXPECT_EQ("true", hostile.at("systemException"));
    EXPECT_EQ("3", hostile.at("errorCount"));
    // These come from the machine the test runs on, so their type is checked and not their value.
    EXPECT_TRUE(hostile.at("processVersion").is_string());
    EXPECT_TRUE(hostile.at("osVersion").is_string());
    EXPECT_EQ(json::array(), hostile.at("problems"));

    // Seeded report 4 and the posted one have the same text: stored directly or sent through
    // nginx, they must end in one group.
    const json& ninetyNine = gameSet(answer, "99");
    EXPECT_EQ(2, ninetyNine.at("reports"));
    EXPECT_EQ(1, ninetyNine.at("groups"));
    EXPECT_EQ(2, ninetyNine.at("topGroups").at(0).at("count"));

    const json& none = gameSet(answer, nullptr);
    EXPECT_EQ("hello world", none.at("latest").at(0).at("raw"));
    EXPECT_EQ(nullptr, none.at("latest").at(0).at("product"));
    EXPECT_FALSE(none.at("latest").at(0).at("problems").empty());
}

// A game set with more groups and reports than the console lists: the largest groups and the
// newest reports, with how many there are in all.
TEST_P(ConsoleApiTest, ListsTheLargestGroupsAndNewestReportsOfABusyGameSet) {
    const std::unique_ptr<inbox::ReportStore> reports = store_.open();
    // i % 12 gives the letters a to l: a for i = 0, 12 and 24, so 3 reports, and the other 11
    // letters 2 each, 25 in all. That makes a the one largest group.
    for (int i = 0; i < 25; ++i) {
        // A letter and not a number, because texts that differ only in numbers can share a
        // signature.
        const std::string text = "fault " + std::string(1, static_cast<char>('a' + i % 12));
        inbox::StoredReport report;
        // With one time for all, the newest is decided by id: 25 down to 6 are the 20 listed.
        report.receivedAt = "2027-01-02T10:00:00Z";
        report.raw = libraryReport("5", text.c_str());
        report.fields = inbox::readReport(report.raw);
        report.signature = inbox::signatureOf(text);
        reports->add(report);
    }
    startSite(ChecksLogOption::off);
    const json answer = get("/console/api/reports");
    const json& five = gameSet(answer, "5");
    EXPECT_EQ(25, five.at("reports"));
    EXPECT_EQ(12, five.at("groups"));
    ASSERT_EQ(10u, five.at("topGroups").size());
    EXPECT_EQ("fault a", five.at("topGroups").at(0).at("customText"));
    EXPECT_EQ(3, five.at("topGroups").at(0).at("count"));
    ASSERT_EQ(20u, five.at("latest").size());
    EXPECT_EQ(25, five.at("latest").at(0).at("id"));
    EXPECT_EQ(6, five.at("latest").at(19).at("id"));
}

TEST_P(ConsoleApiTest, VersionsAreCountedFromTheChecksNginxLogged) {
    // This must be the path InboxSite gives nginx, which appends its own lines after these.
    seedChecksLog(store_.folder() + "/checks.log");
    startSite(ChecksLogOption::on);
    // Checks as games send them, through nginx's update location, and two it cannot count.
    const std::vector<std::string> checks = {
        "/update?s=1&g=70&v=%33%2E%30&pid=1", "/update?s=1&g=70&v=%33%2E%30&pid=1",
        "/update?s=2&g=70&v=3.0&pid=1", "/update?s=1&g=7x&v=1&pid=1", "/update?s=1"};
    // nginx logs the arguments undecoded, so %33%2E%30 and 3.0 reach the log as different text and
    // must still count as one version. The fourth check's game set is no number; the fifth has
    // neither argument and is logged with dashes.
    for (const std::string& path : checks) {
        EXPECT_EQ(200, statusOf(httpExchange(site_->port(), getRequest(path))));
    }
    ASSERT_EQ(kSeededCheckLines + checks.size(),
              waitForLines(site_->checksLog(), kSeededCheckLines + checks.size()));

    // The second answer must give the same counts as the first: 15 lines and 4 malformed, not
    // twice that, whatever the worker keeps between requests.
    for (int reading = 0; reading < 2; ++reading) {
        const json answer = get("/console/api/versions");
        EXPECT_TRUE(answer.at("configured").get<bool>());
        EXPECT_EQ(site_->checksLog(), answer.at("log").at("path"));
        EXPECT_EQ(nullptr, answer.at("log").at("error"));
        EXPECT_EQ(kSeededCheckLines + 5, answer.at("log").at("lines"));
        EXPECT_EQ(kSeededMalformedLines + 2, answer.at("log").at("malformed"));

        const json& seventy = gameSet(answer, "70");
        EXPECT_EQ(10, seventy.at("checks"));
        // The version with the most checks comes first: 1.1 has 4. 1.0 and 3.0 tie at 3, with 1.0
        // ahead.
        const json& versions = seventy.at("versions");
        ASSERT_EQ(3u, versions.size()) << versions.dump();
        EXPECT_EQ("1.1", versions.at(0).at("version"));
        // One of the four was logged at 2027-01-02T00:30:00+01:00, which is 23:30 UTC the day
        // before.
        EXPECT_EQ(json::parse(R"([{"day":"2027-01-01","count":4}])"), versions.at(0).at("perDay"));
        EXPECT_EQ("1.0", versions.at(1).at("version"));
        EXPECT_EQ(json::parse(R"([{"day":"2026-12-31","count":2},{"day":"2027-01-01","count":1}])"),
                  versions.at(1).at("perDay"));
        EXPECT_EQ("3.0", versions.at(2).at("version"));
        // perDay is not compared here, because nginx stamped these checks with the day the test
        // runs.
        EXPECT_EQ(3, versions.at(2).at("checks"));
        const json& seventyOne = gameSet(answer, "71");
        EXPECT_EQ("2.0.5", seventyOne.at("versions").at(0).at("version"));
    }
}

TEST_P(ConsoleApiTest, WithoutAChecksLogTheVersionsSayNoneIsConfigured) {
    startSite(ChecksLogOption::off);
    EXPECT_EQ(json::parse(R"({"configured":false})"), get("/console/api/versions"));
    EXPECT_EQ(json::parse(R"({"gameSets":[],"limits":{"topGroups":10,"latest":20}})"),
              get("/console/api/reports"));
}

// The table gone under the worker: the console says the store failed, and works again after.
TEST_P(ConsoleApiTest, AStoreThatFailsIsAnswered503) {
    startSite(ChecksLogOption::on);
    // The worker made this table when it opened the fresh store, so the site has to be started
    // first.
    store_.execute("ALTER TABLE reports RENAME TO reports_away");
    const std::string answer = httpExchange(site_->port(), getRequest("/console/api/reports"));
    EXPECT_EQ(503, statusOf(answer));
    EXPECT_TRUE(json::parse(bodyOf(answer)).at("error").is_string());
    store_.execute("ALTER TABLE reports_away RENAME TO reports");
    EXPECT_TRUE(get("/console/api/reports").at("gameSets").empty());
}

INSTANTIATE_TEST_SUITE_P(Stores, ConsoleApiTest,
                         testing::Values(StoreKind::sqlite, StoreKind::postgres), storeName);

// Who may read what: the page and its data on loopback only, the data read only.
TEST(ConsoleAccessTest, RefusesOtherMethodsPathsAndAddresses) {
    TestStore store(StoreKind::sqlite);
    InboxSite site(store, SiteLimits{});
    // what names the case in a failure, from is the address the client binds to, and an empty
    // header means that no header is compared.
    struct Case {
        const char* what;
        std::string request;
        const char* from;
        int status;
        std::string header;
        std::string value;
    };
    const std::string post =
        "POST /console/api/reports HTTP/1.0\r\ncontent-type: application/x-www-form-urlencoded\r\n"
        "content-length: 6\r\n\r\ndata=x";
    const std::vector<Case> cases = {
        {"the page", getRequest("/console/"), "127.0.0.1", 200, "content-type", "text/html"},
        {"its script", getRequest("/console/console.js"), "127.0.0.1", 200, "content-type",
         "text/javascript"},
        {"its style", getRequest("/console/console.css"), "127.0.0.1", 200, "content-type",
         "text/css"},
        {"the folder without its slash", getRequest("/console"), "127.0.0.1", 301, "location",
         "http://127.0.0.1:" + std::to_string(site.port()) + "/console/"},
        {"the data", getRequest("/console/api/reports"), "127.0.0.1", 200, "cache-control",
         "no-store"},
        {"a post to the data", post, "127.0.0.1", 405, "allow", "GET, HEAD"},
        {"data the console does not have", getRequest("/console/api/reports/1"), "127.0.0.1", 404,
         "content-type", "application/json; charset=utf-8"},
        {"the page from another address", getRequest("/console/"), "127.0.0.2", 403, "", ""},
        {"the data from another address", getRequest("/console/api/reports"), "127.0.0.2", 403, "",
         ""},
    };
    for (const Case& c : cases) {
        const std::string answer = httpExchange(site.port(), c.request, false, c.from);
        EXPECT_EQ(c.status, statusOf(answer)) << c.what << "\n" << answer;
        if (!c.header.empty()) {
            EXPECT_EQ(c.value, headerOf(answer, c.header)) << c.what;
        }
    }
    // headerOf gives an empty string for a missing header, so a page without the policy fails here
    // too.
    const std::string page = httpExchange(site.port(), getRequest("/console/"));
    EXPECT_NE(std::string::npos,
              headerOf(page, "content-security-policy").find("default-src 'self'"));
}

}  // namespace
}  // namespace fenwix_test
