// Bringing the ads on disk, in the store and in the catalogue in step with an announcement.
#include "ads/AdSync.h"
#include "platform/Folder.h"
#include "tests/ads/ad_test_support.h"
#include "tests/net/short_limits.h"
#include "tests/support/Links.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

using ads::adRecords;
using ads::synchronizeAds;
using Tree = std::vector<std::string>;

std::string address(const ScriptedServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

// An answer that is no archive, so the download fails.
const std::string kNotFound = "HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found";

class AdSyncTest : public AdFolderTest {
protected:
    static std::string adKey(int id) { return kAdsKey + "\\" + std::to_string(id); }
};

TEST_F(AdSyncTest, WithdrawnAdGoesKnownAdStaysNewAdComes) {
    storePresentAd(2, "http://old.example/2.zip", "5");
    storePresentAd(3, "http://old.example/3.zip", "6");
    const Counted<ads::AdRecord> two = catalogued("2");
    ScriptedServer server({archiveReply(zipBytes({{"index.html", "ad 1"}}))});

    synchronizeAds(
        announcement({{1, address(server, "/1.zip"), "7 8"}, {2, address(server, "/2.zip"), "9"}})
            .get());

    EXPECT_EQ((std::vector<std::string>{"1", "2"}), subkeys(kAdsKey));
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), catalogueKeys());
    EXPECT_EQ((Tree{"ads/", "ads/1/", "ads/1/index.html", "ads/2/", "ads/2/img/",
                    "ads/2/img/logo.gif", "ads/2/index.html"}),
              treeOf(sandbox_));

    // The known ad keeps what it had, although the server now says otherwise.
    EXPECT_EQ(two.get(), catalogued("2").get());
    EXPECT_EQ("http://old.example/2.zip", two->getFilenameURL());
    EXPECT_EQ("5", two->getGameIDs());
    EXPECT_EQ(textValue("http://old.example/2.zip"), value(adKey(2), "filenameurl"));
    EXPECT_EQ(textValue("5"), value(adKey(2), "gameids"));

    const Counted<ads::AdRecord> one = catalogued("1");
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(1, one->getID());
    EXPECT_EQ(address(server, "/1.zip"), one->getFilenameURL());
    EXPECT_EQ("7 8", one->getGameIDs());
    EXPECT_EQ(textValue(address(server, "/1.zip")), value(adKey(1), "filenameurl"));
    EXPECT_EQ(textValue("7 8"), value(adKey(1), "gameids"));
    EXPECT_EQ("ad 1", readFile(adFolder(1) + "/index.html"));

    ASSERT_EQ(1u, server.seen().size());
    EXPECT_EQ(0u, server.requests()[0].find("GET /1.zip HTTP/1.1\r\n"));
}

TEST_F(AdSyncTest, NoAnnouncementChangesNothing) {
    storePresentAd(2, "http://old.example/2.zip", "5");
    storePresentAd(3, "http://old.example/3.zip", "6");
    const Tree files = treeOf(sandbox_);

    synchronizeAds(nullptr);
    synchronizeAds(announcement({}).get());

    EXPECT_EQ((std::vector<std::string>{"2", "3"}), subkeys(kAdsKey));
    EXPECT_EQ((std::vector<std::string>{"2", "3"}), catalogueKeys());
    EXPECT_EQ(files, treeOf(sandbox_));
}

TEST_F(AdSyncTest, EveryWithdrawnAdIsRemovedThoughTheCatalogueIsRebuiltMeanwhile) {
    for (int id = 1; id <= 20; ++id) {
        storePresentAd(id, "http://old.example/" + std::to_string(id) + ".zip", "1");
    }
    // Ads have come and gone before, as over earlier synchronisations: so many removals have
    // piled up that removing these 20 rebuilds the table halfway through the walk.
    core::Hashtable& table = adRecords();
    while (table.map().deletions() + 10 < table.map().threshold()) {
        table.put("1000", newAd(1000, "").get());
        table.remove("1000");
    }
    ASSERT_GT(table.map().deletions() + 20, table.map().threshold());

    // An ad that cannot be fetched keeps the announcement from being empty.
    synchronizeAds(announcement({{99, "https://ads.example/99.zip", "1"}}).get());
    EXPECT_EQ(0, table.size());
    EXPECT_TRUE(subkeys(kAdsKey).empty());
    EXPECT_EQ(Tree{"ads/"}, treeOf(sandbox_));
}

TEST_F(AdSyncTest, WithdrawnAdWhoseFolderIsALinkLosesOnlyTheLink) {
    const std::string outside = sandbox_ + "/outside";
    writeFile(outside + "/index.html", "not the ad's");
    writeFile(outside + "/sub/keep.txt", "keep");
    storePresentAd(3, "http://old.example/3.zip", "6");
    std::filesystem::remove_all(adFolder(3));
    if (!makeLink(outside, adFolder(3), true)) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }

    synchronizeAds(announcement({{99, "https://ads.example/99.zip", "1"}}).get());
    EXPECT_TRUE(catalogueKeys().empty());
    EXPECT_EQ(
        (Tree{"ads/", "outside/", "outside/index.html", "outside/sub/", "outside/sub/keep.txt"}),
        treeOf(sandbox_));
}

// A fetch folder that no live process holds is what a process that died left: the next
// synchronisation removes it. One that is held is another process's work under way.
TEST_F(AdSyncTest, AbandonedFetchFoldersGoHeldOnesStay) {
    const std::string outside = sandbox_ + "/outside";
    writeFile(outside + "/keep.txt", "keep");
    const std::string abandoned = settings::current.adDir + "/.fetch-5-999999-0";
    writeFile(abandoned + "/tmparchive.zip", "half an archive");
    writeFile(abandoned + "/ad/index.html", "page");
    if (!makeLink(outside, abandoned + "/ad/img", true)) {
        GTEST_SKIP() << "this system makes no symbolic links";
    }
    const std::string held = ".fetch-6-" + std::to_string(::getpid()) + "-0";
    writeFile(settings::current.adDir + "/" + held + "/ad/index.html", "page");
    const platform::Folder holder =
        platform::Folder::open(settings::current.adDir).openFolder(held);
    ASSERT_TRUE(holder.tryLock());
    ASSERT_TRUE(makeLink(outside, settings::current.adDir + "/.fetch-link", true));

    synchronizeAds(announcement({{99, "https://ads.example/99.zip", "1"}}).get());
    EXPECT_EQ(
        (Tree{"ads/", "ads/" + held + "/", "ads/" + held + "/ad/", "ads/" + held + "/ad/index.html",
              "ads/.fetch-link@", "outside/", "outside/keep.txt"}),
        treeOf(sandbox_));
}

// ---- The steady-clock deadline of the downloads ----

// Each sample reads the wall clock between two readings of the steady clock, so that it is known
// to lie before or after the cut however late the scheduler wakes the test; every sample more than
// the margin away from the cut must agree with the wall clock. The margin leaves room for the
// moment between the two clock readings of steadyDeadline itself.
TEST(DownloadDeadline, IsTheMomentTheLoopsClockPassesTheDeadline) {
    using namespace std::chrono_literals;
    using std::chrono::steady_clock;
    constexpr auto kMargin = 20ms;
    const std::time_t deadline = std::time(nullptr);
    const net::Deadline cut = ads::steadyDeadline(deadline);
    int before = 0;
    int after = 0;
    std::this_thread::sleep_until(cut - kMargin - 50ms);
    while (steady_clock::now() < cut + kMargin + 50ms) {
        const auto start = steady_clock::now();
        const std::time_t wall = std::time(nullptr);
        const auto end = steady_clock::now();
        if (end < cut - kMargin) {
            ++before;
            EXPECT_LE(wall, deadline);
        } else if (start > cut + kMargin) {
            ++after;
            EXPECT_GT(wall, deadline);
        }
        std::this_thread::sleep_for(1ms);
    }
    if (before == 0 || after == 0) {
        GTEST_SKIP() << "the machine woke the test within 50 ms of the cut on " << before
                     << " samples before it and " << after << " after it";
    }
}

class DownloadDeadlineAhead : public ::testing::TestWithParam<int> {};

TEST_P(DownloadDeadlineAhead, LiesWithinTheSecondAfterTheBudget) {
    using namespace std::chrono_literals;
    const std::time_t deadline = std::time(nullptr) + GetParam();
    const auto left = ads::steadyDeadline(deadline) - std::chrono::steady_clock::now();
    EXPECT_GT(left, std::chrono::seconds(GetParam()) - 50ms);
    EXPECT_LE(left, std::chrono::seconds(GetParam() + 1));
}

INSTANTIATE_TEST_SUITE_P(Seconds, DownloadDeadlineAhead, ::testing::Values(-5, -1, 1, 10, 86400));

// ---- The download budget ----

struct Budget {
    const char* label;
    int seconds;
    // The first attempt's answer comes slowly enough to end in a later second.
    bool slowFirst;
    std::size_t tried;
};

void PrintTo(const Budget& c, std::ostream* out) {
    *out << c.label;
}

class AdSyncBudget : public AdSyncTest, public ::testing::WithParamInterface<Budget> {};

TEST_P(AdSyncBudget, TriesAtLeastOneAdAndStopsOnceSpent) {
    const Budget& c = GetParam();
    settings::current.adDownloadSeconds = c.seconds;
    const Reply first = c.slowFirst ? Reply::bytes(kNotFound).slowly(std::chrono::milliseconds(25))
                                    : Reply::bytes(kNotFound);
    ScriptedServer server({first, Reply::bytes(kNotFound), Reply::bytes(kNotFound)});

    synchronizeAds(announcement({{1, address(server, "/1.zip"), "1"},
                                 {2, address(server, "/2.zip"), "1"},
                                 {3, address(server, "/3.zip"), "1"}})
                       .get());

    EXPECT_EQ(c.tried, server.seen().size());
    // Failed attempts leave no trace but the ad's folder.
    EXPECT_EQ(0, adRecords().size());
    EXPECT_TRUE(subkeys(kAdsKey).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Seconds, AdSyncBudget,
    ::testing::Values(Budget{"ZeroAndTheFirstAttemptEndsInALaterSecond", 0, true, 1},
                      Budget{"NegativeStillTriesOne", -1, false, 1},
                      Budget{"EnoughForAll", 30, false, 3}),
    [](const ::testing::TestParamInfo<Budget>& info) { return info.param.label; });

// Only the budget can end these waits: the exchange's own limits are far longer than the test.
class AdSyncBudgetCut : public AdSyncTest {
protected:
    net_test::ShortLimits waitLong_{std::chrono::milliseconds(300), std::chrono::seconds(60),
                                    std::chrono::seconds(60)};
};

TEST_F(AdSyncBudgetCut, AStalledDownloadEndsWithTheBudget) {
    settings::current.adDownloadSeconds = 1;
    ScriptedServer server({archiveReply(zipBytes({{"index.html", "ad 1"}})), Reply::never()});
    const auto start = std::chrono::steady_clock::now();

    synchronizeAds(announcement({{1, address(server, "/1.zip"), "1"},
                                 {2, address(server, "/2.zip"), "1"},
                                 {3, address(server, "/3.zip"), "1"}})
                       .get());

    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(2u, server.seen().size());
    EXPECT_EQ((std::vector<std::string>{"1"}), catalogueKeys());
}

TEST_F(AdSyncBudgetCut, TheFirstDownloadIsNotCutByASpentBudget) {
    settings::current.adDownloadSeconds = -5;
    ScriptedServer server(
        {archiveReply(zipBytes({{"index.html", "ad 1"}})).slowly(std::chrono::milliseconds(1))});

    synchronizeAds(announcement({{1, address(server, "/1.zip"), "1"}}).get());

    EXPECT_EQ((std::vector<std::string>{"1"}), catalogueKeys());
}

}  // namespace
}  // namespace fenwix_test
