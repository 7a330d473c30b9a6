// FenwixThread as a game uses it: a plain function run over and over on a background thread
// between start and stop.
#include <fenwix.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using orvak::fenwix::FenwixThread;
using std::chrono::milliseconds;

std::atomic<int> calls{0};
// Background threads that ever called work.
std::atomic<int> threadsSeen{0};
// Calls under way now, and the most ever under way at once.
std::atomic<int> running{0};
std::atomic<int> mostAtOnce{0};

// The game's function. A thread is counted on its first call: thread ids may be reused once a
// thread has ended, thread-local state never is.
void work() {
    thread_local bool counted = false;
    if (!counted) {
        counted = true;
        ++threadsSeen;
    }
    const int underWay = ++running;
    int most = mostAtOnce.load();
    while (underWay > most && !mostAtOnce.compare_exchange_weak(most, underWay)) {
    }
    ++calls;
    std::this_thread::sleep_for(milliseconds(10));
    --running;
}

class FenwixThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        calls = 0;
        threadsSeen = 0;
        running = 0;
        mostAtOnce = 0;
    }

    // After stop: nothing runs, and nothing is called any more.
    static void expectStopped() {
        EXPECT_EQ(0, running.load());
        const int stoppedAt = calls.load();
        std::this_thread::sleep_for(milliseconds(50));
        EXPECT_EQ(stoppedAt, calls.load());
    }
};

TEST_F(FenwixThreadTest, CallsRepeatedlyUntilStopped) {
    FenwixThread thread(work);
    thread.start();
    std::this_thread::sleep_for(milliseconds(100));
    thread.stop();
    EXPECT_GT(calls.load(), 0);
    EXPECT_EQ(1, threadsSeen.load());
    expectStopped();
}

TEST_F(FenwixThreadTest, StopRightAfterStartWaitsForTheFirstCall) {
    FenwixThread thread(work);
    thread.start();
    thread.stop();
    EXPECT_GE(calls.load(), 1);
    expectStopped();
}

TEST_F(FenwixThreadTest, SecondStartWhileRunningDoesNothing) {
    FenwixThread thread(work);
    thread.start();
    thread.start();
    std::this_thread::sleep_for(milliseconds(50));
    thread.stop();
    EXPECT_EQ(1, threadsSeen.load());
    EXPECT_EQ(1, mostAtOnce.load());
    expectStopped();
}

TEST_F(FenwixThreadTest, StopWithoutStartReturns) {
    FenwixThread thread(work);
    thread.stop();
    EXPECT_EQ(0, calls.load());
}

TEST_F(FenwixThreadTest, RestartRunsANewThreadAfterTheFirst) {
    FenwixThread thread(work);
    thread.start();
    std::this_thread::sleep_for(milliseconds(30));
    thread.stop();
    const int firstRun = calls.load();
    thread.start();
    std::this_thread::sleep_for(milliseconds(30));
    thread.stop();
    EXPECT_GT(calls.load(), firstRun);
    EXPECT_EQ(2, threadsSeen.load());
    EXPECT_EQ(1, mostAtOnce.load());
    expectStopped();
}

TEST_F(FenwixThreadTest, DestroyingARunningThreadStopsIt) {
    {
        FenwixThread thread(work);
        thread.start();
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_GT(calls.load(), 0);
    expectStopped();
}

}  // namespace
