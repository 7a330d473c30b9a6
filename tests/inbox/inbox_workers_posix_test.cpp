// The inbox scaled out: several workers behind one nginx upstream, all writing to one store.
#include "inbox_posix_fixture.h"

#include "net/Http.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

constexpr std::size_t kWorkers = 2;
constexpr int kClients = 4;
constexpr int kPostsPerClient = 150;
constexpr int kAlonePosts = 20;

class InboxWorkersTest : public testing::TestWithParam<StoreKind> {};

// Posts from several clients at once are shared out among the workers and every one is stored
// once; with one worker gone, nginx passes the posts to the other and none is refused.
TEST_P(InboxWorkersTest, EveryPostIsStoredByOneOfTheWorkers) {
    TestStore store(GetParam());
    SiteLimits limits;
    limits.rate = "100000r/s";
    limits.burst = 100000;
    InboxSite site(store, limits, kWorkers);
    const auto post = [&](const std::string& text) {
        return httpStatus(site.port(), postRequest("application/x-www-form-urlencoded",
                                                   "data=" + net::urlEncode(text)));
    };

    std::vector<std::vector<int>> statuses(kClients);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&, c] {
            for (int i = 0; i < kPostsPerClient; ++i) {
                const std::string text =
                    "client " + std::to_string(c) + " post " + std::to_string(i);
                statuses[static_cast<std::size_t>(c)].push_back(
                    post(libraryReport("1", text.c_str())));
            }
        });
    }
    for (std::thread& client : clients) {
        client.join();
    }
    // Each worker alone in turn: the other killed (and the first started again before the
    // second goes), so that each one is seen storing reports.
    std::vector<int> withOneWorker;
    for (std::size_t gone = 0; gone < kWorkers; ++gone) {
        ::kill(site.worker(gone), SIGKILL);
        site.reapWorker(gone);
        for (int i = 0; i < kAlonePosts; ++i) {
            const std::string text =
                "without " + std::to_string(gone) + " post " + std::to_string(i);
            withOneWorker.push_back(post(libraryReport("1", text.c_str())));
        }
        site.restartWorker(gone);
    }

    for (const std::vector<int>& client : statuses) {
        EXPECT_EQ(std::vector<int>(kPostsPerClient, 200), client) << site.workerLog();
    }
    EXPECT_EQ(std::vector<int>(kWorkers * kAlonePosts, 200), withOneWorker) << site.workerLog();
    std::map<std::string, int> kept;
    for (const inbox::StoredReport& r : store.open()->reports()) {
        ++kept[r.raw];
    }
    EXPECT_EQ(static_cast<std::size_t>(kClients * kPostsPerClient + kWorkers * kAlonePosts),
              kept.size());
    for (const auto& [text, copies] : kept) {
        EXPECT_EQ(1, copies) << text.substr(text.rfind('\n') + 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, InboxWorkersTest,
                         testing::Values(StoreKind::sqlite, StoreKind::postgres), storeName);

}  // namespace
}  // namespace fenwix_test
