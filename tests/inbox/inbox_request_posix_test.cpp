// The worker's own answers, behind whatever nginx lets through: its size check, bodies that end
// early, and a store that cannot take the report.
#include "Inbox.h"
#include "inbox_posix_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

inbox::Request post(const std::string& body, long long length, std::size_t deliver) {
    inbox::Request request;
    request.method = "POST";
    request.contentType = "Application/X-WWW-Form-Urlencoded; charset=windows-1252";
    request.contentLength = length;
    request.readBody = [body, deliver](std::size_t) { return body.substr(0, deliver); };
    return request;
}

TEST(InboxRequestTest, AnswersEachRequestWithItsStatus) {
    TestStore store(StoreKind::sqlite);
    const auto reports = store.open();
    inbox::Inbox inbox(*reports, 16);
    struct Case {
        const char* what;
        inbox::Request request;
        int status;
    };
    inbox::Request get = post("", 0, 0);
    get.method = "GET";
    inbox::Request json = post("data=x", 6, 6);
    json.contentType = "application/json";
    const std::vector<Case> cases = {
        {"a report", post("data=boom", 9, 9), 200},
        {"at the limit", post("data=0123456789a", 16, 16), 200},
        {"past the limit", post("data=0123456789ab", 17, 17), 413},
        {"no length", post("data=x", -1, 6), 411},
        {"shorter than announced", post("data=x", 9, 6), 400},
        {"no data field", post("x=1", 3, 3), 400},
        {"an empty data field", post("x=1&data=", 9, 9), 400},
        {"not a POST", get, 405},
        {"not a form", json, 415},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, inbox.handle(c.request).status) << c.what;
    }
    EXPECT_EQ(2u, reports->reports().size());
}

class InboxStoreFailureTest : public testing::TestWithParam<StoreKind> {};

// The table gone under the worker: the insert fails, the post is refused with 503, and the next
// report after the table is back goes in.
TEST_P(InboxStoreFailureTest, AFailedInsertIsNeverAnsweredWithOk) {
    TestStore store(GetParam());
    const auto reports = store.open();
    inbox::Inbox inbox(*reports, 1024);
    store.execute("ALTER TABLE reports RENAME TO reports_away");
    EXPECT_EQ(503, inbox.handle(post("data=first", 10, 10)).status);
    store.execute("ALTER TABLE reports_away RENAME TO reports");
    EXPECT_EQ(200, inbox.handle(post("data=second", 11, 11)).status);
    const std::vector<inbox::StoredReport> stored = reports->reports();
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ("second", stored[0].raw);
}

INSTANTIATE_TEST_SUITE_P(Stores, InboxStoreFailureTest,
                         testing::Values(StoreKind::sqlite, StoreKind::postgres), storeName);

}  // namespace
}  // namespace fenwix_test
