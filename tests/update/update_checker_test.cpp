// The update check on a worker thread: one check at a time, the result on the worker thread,
// and nothing delivered once the check was stopped.
#include "ads/AdRecord.h"
#include "ads/Catalogues.h"
#include "fenwix.h"
#include "settings/Settings.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"
#include "update/UpdateChecker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

namespace fx = orvak::fenwix;
using orvak::morliq::UpdateInformation;
using update::UpdateChecker;
using update::UpdateListener;

const std::string kHead = "HTTP/1.1 200 OK\r\n\r\n";

struct Result {
    int code;
    std::string version;
    std::string text;
    std::thread::id thread;
};

// The game record lives here in memory only (it is not stored), like the front dialog's.
class RecordingListener final : public UpdateListener {
public:
    RecordingListener() : record_(60) {
        record_.setGameSetID(12);
        record_.setSkinnedGameID(7);
        record_.setVersion("1.0");
    }

    fx::GameRegistryInfo* updateRecord() override { return &record_; }

    void onUpdateResult(UpdateInformation* info) override {
        std::lock_guard<std::mutex> lock(mutex_);
        results_.push_back({info->getUpdateResult(), info->getLatestVersion(),
                            info->getUpdateText(), std::this_thread::get_id()});
        changed_.notify_all();
    }

    // Waits (at most 10 s) for count results; all results so far.
    std::vector<Result> waitFor(std::size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return results_.size() >= count; });
        return results_;
    }

    std::vector<Result> results() {
        std::lock_guard<std::mutex> lock(mutex_);
        return results_;
    }

private:
    fx::GameRegistryInfo record_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Result> results_;
};

bool waitUntil(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The threads of this process that the system still lists.
std::size_t threadCount() {
    return static_cast<std::size_t>(
        std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                      std::filesystem::directory_iterator()));
}

class UpdateCheckerTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        settings::current.adDir = dir_ + "/ads";
        settings::current.updateHost = "127.0.0.1";
        settings::current.updateServlet = "/update";
    }

    void TearDown() override {
        checker_.stop(true);
        ServicesTest::TearDown();
    }

    // Starts a check and waits until the server has its connection.
    void startAgainst(const ScriptedServer& server, RecordingListener* listener) {
        settings::current.updatePort = server.port();
        checker_.start(listener);
        ASSERT_TRUE(waitUntil([&] { return !server.seen().empty(); }));
    }

    RecordingListener listener_;
    UpdateChecker checker_;
};

TEST_F(UpdateCheckerTest, DeliversTheResultOnTheWorkerThread) {
    ScriptedServer server({Reply::bytes(kHead + "CheckDownloadableUpdate\r\nTRUE\r\n2.0\r\n1\r\n"
                                                "Bug fixes\r\n0\r\n")});
    settings::current.updatePort = server.port();
    checker_.start(&listener_);

    const std::vector<Result> results = listener_.waitFor(1);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(1, results[0].code);
    EXPECT_EQ("2.0", results[0].version);
    EXPECT_EQ("Bug fixes", results[0].text);
    EXPECT_NE(std::this_thread::get_id(), results[0].thread);
    // Game set and version from the record in memory; no stored record, so no skinned id.
    ASSERT_EQ(1u, server.requests().size());
    EXPECT_EQ(
        "GET /update?s=0&g=12&v=%31%2E%30&pid=1 HTTP/1.1\r\nconnection: close\r\n"
        "host: 127.0.0.1\r\n\r\n",
        server.requests()[0]);
}

TEST_F(UpdateCheckerTest, SecondStartWhileRunningDoesNothing) {
    // A second check would get the second reply, and its result would reach the second
    // listener.
    auto server = std::make_unique<ScriptedServer>(std::vector<Reply>{
        Reply::never(), Reply::bytes(kHead + "CheckDownloadableUpdate\r\nfalse\r\n1.0\r\n0\r\n")});
    startAgainst(*server, &listener_);
    RecordingListener second;
    checker_.start(&second);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(1u, server->seen().size());

    // The first check ends when its connection does, and reports to the first listener.
    server.reset();
    const std::vector<Result> results = listener_.waitFor(1);
    ASSERT_EQ(1u, results.size());
    EXPECT_EQ(3, results[0].code);
    checker_.stop(true);
    EXPECT_TRUE(second.results().empty());
}

TEST_F(UpdateCheckerTest, StoppedCheckRunsOnButDeliversNothing) {
    const std::size_t before = threadCount();
    auto server = std::make_unique<ScriptedServer>(std::vector<Reply>{Reply::never()});
    startAgainst(*server, &listener_);

    checker_.stop(false);
    // Only now can the exchange end; the worker then runs to its end on its own.
    server.reset();
    ASSERT_TRUE(waitUntil([&] { return threadCount() == before; }));
    EXPECT_TRUE(listener_.results().empty());
}

TEST_F(UpdateCheckerTest, StopWithWaitReturnsOnceTheCheckHasEnded) {
    // The answer trickles in for about a second and announces ad 5, whose page is on disk: the
    // synchronisation at the end of the check stores it.
    const std::string page = settings::current.adDir + "/5";
    std::filesystem::create_directories(page);
    std::ofstream(page + "/index.html") << "<html></html>";
    ScriptedServer server({Reply::bytes(kHead + "CheckDownloadableUpdate\nfalse\n1.0\n1\n5\n12\n"
                                                "http://archive.invalid/5.zip\n")
                               .slowly(std::chrono::milliseconds(10))});
    startAgainst(server, &listener_);

    checker_.stop(true);

    EXPECT_TRUE(keyExists("SOFTWARE\\Orvak\\ads\\5"));
    EXPECT_EQ(1, ads::adRecords().size());
    EXPECT_TRUE(listener_.results().empty());
}

}  // namespace
}  // namespace fenwix_test
