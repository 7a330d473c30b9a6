// The inbox over PostgreSQL through crashes: during one stream of posts the database server's
// postmaster is killed with SIGKILL and started again, then the worker is killed and started
// again. A report answered 200 is stored; every other post is answered with an error (the
// worker's 503 while the database is away, nginx's 502 while the worker is), never lost
// unanswered; and the same worker goes on storing reports once the database is back.
#include "inbox_posix_fixture.h"

#include "net/Http.h"
#include "report/ErrorReport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

constexpr int kPosts = 10000;

TEST(PostgresOutageTest, AnsweredReportsSurviveTheDatabaseAndTheWorkerKilled) {
    PostgresCluster cluster;
    TestStore store(cluster);
    // One client posting as fast as it can: nginx's rate per address is not what is tested.
    SiteLimits limits;
    limits.rate = "100000r/s";
    limits.burst = kPosts;
    InboxSite site(store, limits);
    const report::ReportHead head{"Orvak debug report", "1", "34", "true", "3"};
    const report::MachineValues machine = report::queryMachine();
    const auto reportText = [&](int i) {
        return report::buildReport(head, machine, ("post " + std::to_string(i)).c_str());
    };

    // The posts go on while the servers are away, as they would from players; but a slow
    // restart must not let the stream end before the restarted server has been used, so the
    // poster waits at two points for the restart before them: the database's before post
    // kDatabaseBack, the worker's before post kWorkerBack.
    constexpr int kDatabaseBack = kPosts * 3 / 5;
    constexpr int kWorkerBack = kPosts * 9 / 10;
    std::vector<int> statuses(static_cast<std::size_t>(kPosts), 0);
    std::atomic<int> answered{0};
    std::atomic<int> posted{0};
    std::atomic<int> restarted{0};
    std::thread poster([&] {
        for (int i = 0; i < kPosts; ++i) {
            while ((i >= kDatabaseBack && restarted.load() < 1) ||
                   (i >= kWorkerBack && restarted.load() < 2)) {
                std::this_thread::yield();
            }
            const int status =
                httpStatus(site.port(), postRequest("application/x-www-form-urlencoded",
                                                    "data=" + net::urlEncode(reportText(i))));
            statuses[static_cast<std::size_t>(i)] = status;
            if (status == 200) {
                answered.fetch_add(1);
            }
            posted.fetch_add(1);
        }
    });
    // The servers are started again on this thread, which outlives them. Each kill comes once
    // enough posts are answered, or once the poster waits for it.
    const auto waitForAnswers = [&](int count, int gate) {
        while (answered.load() < count && posted.load() < gate) {
            std::this_thread::yield();
        }
    };
    waitForAnswers(kPosts / 5, kDatabaseBack);
    cluster.killServer();
    cluster.restartServer();
    const int atDatabaseRestart = answered.load();
    restarted = 1;
    waitForAnswers(atDatabaseRestart + kPosts / 10, kWorkerBack);
    const int afterDatabaseRestart = answered.load() - atDatabaseRestart;
    ::kill(site.worker(), SIGKILL);
    site.reapWorker();
    site.restartWorker();
    const int atWorkerRestart = answered.load();
    restarted = 2;
    poster.join();

    std::map<int, int> byStatus;
    for (const int status : statuses) {
        ++byStatus[status];
    }
    for (const auto& [status, count] : byStatus) {
        EXPECT_TRUE(status == 200 || status == 502 || status == 503)
            << count << " posts answered " << status << "\n"
            << site.workerLog();
    }
    // The worker reconnected by itself, and the restarted worker took reports too.
    EXPECT_GT(afterDatabaseRestart, 0) << site.workerLog();
    EXPECT_GT(answered.load(), atWorkerRestart) << site.workerLog();

    const std::vector<inbox::StoredReport> stored = store.open()->reports();
    std::map<std::string, int> kept;
    for (const inbox::StoredReport& r : stored) {
        ++kept[r.raw];
    }
    // Each post's text is its own, so a report answered 200 is found exactly once. A post
    // answered with an error may still have been stored (committed just as the connection
    // broke); nothing is asked of those.
    int wrong = 0;
    std::string first;
    for (int i = 0; i < kPosts; ++i) {
        const auto at = kept.find(reportText(i));
        const int copies = at == kept.end() ? 0 : at->second;
        if (statuses[static_cast<std::size_t>(i)] == 200 && copies != 1) {
            first = first.empty() ? "post " + std::to_string(i) + " answered 200 is stored " +
                                        std::to_string(copies) + " times"
                                  : first;
            ++wrong;
        }
    }
    EXPECT_EQ(0, wrong) << first;
    std::cout << "posts: " << kPosts << "; answered 200: " << byStatus[200]
              << ", 503 (database away): " << byStatus[503]
              << ", 502 (worker away): " << byStatus[502] << "; stored: " << stored.size()
              << std::endl;
}

}  // namespace
}  // namespace fenwix_test
