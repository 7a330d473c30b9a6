#include "core/Thread.h"

#include "tests/support/ReferenceCount.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using testsupport::countOf;

// A one-way latch built on the standard library, so that what is under test never synchronises
// the test itself.
class Latch {
public:
    void open() {
        std::lock_guard<std::mutex> lock(mutex_);
        open_ = true;
        // Notified under the lock: once a waiter sees open_, the latch is no longer touched and
        // may be destroyed.
        opened_.notify_all();
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

    // False when the latch stayed closed for the whole (generous) time.
    bool waitFor(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        return opened_.wait_for(lock, limit, [this] { return open_; });
    }

    bool isOpen() {
        std::lock_guard<std::mutex> lock(mutex_);
        return open_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// Sleeps for a while, then records that it got to the end of run.
class SlowRun : public core::Runnable {
public:
    explicit SlowRun(int ms) : ms_(ms) {}
    void run() override {
        std::this_thread::sleep_for(milliseconds(ms_));
        finished.store(true);
    }
    std::atomic<bool> finished{false};

private:
    int ms_;
};

// Blocks in run until the test lets it go.
class GatedRun : public core::Runnable {
public:
    void run() override {
        entered.open();
        gate.wait();
        finished.store(true);
    }
    Latch entered;
    Latch gate;
    std::atomic<bool> finished{false};
};

class CountingRun : public core::Runnable {
public:
    void run() override { ++runs; }
    std::atomic<int> runs{0};
};

TEST(ThreadJoin, NullReturnsAtOnce) {
    core::Thread::join(nullptr);
}

TEST(ThreadJoin, NeverStartedReturnsAtOnceAndDropsItsReference) {
    auto* thread = new core::Thread(nullptr);
    core::Thread::join(thread);
    EXPECT_EQ(thread->release(), 0);

    testing::internal::CaptureStderr();
    delete thread;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// With no sleep the new thread has usually not been scheduled yet when join starts.
TEST(ThreadJoin, RightAfterStartWaitsUntilRunHasReturned) {
    for (int ms : {0, 100}) {
        SCOPED_TRACE(ms);
        SlowRun work(ms);
        auto* thread = new core::Thread(&work);
        thread->start();
        core::Thread::join(thread);
        EXPECT_TRUE(work.finished);
        core::releaseAndDelete(thread);
    }
}

TEST(ThreadJoin, NullRunnableFinishesAtOnce) {
    auto* thread = new core::Thread(nullptr);
    thread->start();
    core::Thread::join(thread);
    core::releaseAndDelete(thread);
}

TEST(ThreadJoin, EveryJoinerReturnsOnceRunEnds) {
    constexpr int kJoiners = 3;
    GatedRun work;
    auto* thread = new core::Thread(&work);
    thread->start();
    work.entered.wait();

    std::atomic<int> returned{0};
    std::vector<std::thread> joiners;
    for (int i = 0; i < kJoiners; ++i) {
        joiners.emplace_back([&] {
            core::Thread::join(thread);
            EXPECT_TRUE(work.finished);
            ++returned;
        });
    }
    // Each join holds a reference while it waits, beside the creator's and the running thread's.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (countOf(*thread) < 2 + kJoiners && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(countOf(*thread), 2 + kJoiners);
    std::this_thread::sleep_for(milliseconds(100));
    EXPECT_EQ(returned, 0);

    work.gate.open();
    for (auto& joiner : joiners) {
        joiner.join();
    }
    EXPECT_EQ(returned, kJoiners);
    core::releaseAndDelete(thread);
}

// Reports its destruction only after the whole Thread, leak check included, is gone: base
// classes are destroyed in reverse order, so this first base goes last.
struct DestructionNotice {
    explicit DestructionNotice(Latch& latch) : latch_(latch) {}
    ~DestructionNotice() { latch_.open(); }
    Latch& latch_;
};

class ObservedThread : public DestructionNotice, public core::Thread {
public:
    ObservedThread(core::Runnable* runnable, Latch& destroyed)
        : DestructionNotice(destroyed), core::Thread(runnable) {}
};

TEST(ThreadLifetime, ReleasedByItsCreatorItDeletesItselfAfterRun) {
    GatedRun work;
    Latch destroyed;
    auto* thread = new ObservedThread(&work, destroyed);

    testing::internal::CaptureStderr();
    thread->start();
    work.entered.wait();
    EXPECT_EQ(thread->release(), 1);
    std::this_thread::sleep_for(milliseconds(50));
    EXPECT_FALSE(destroyed.isOpen());

    work.gate.open();
    const bool gone = destroyed.waitFor(std::chrono::seconds(10));
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(gone);
    EXPECT_TRUE(work.finished);
    EXPECT_EQ(errors, "");
}

// A join that tests the flag just before the body clears it and notifies must still be woken;
// many short runs, joined at varying moments, reach that interleaving. A lost wake-up hangs here.
TEST(ThreadJoin, ManyShortRunsNeverMissTheWakeUp) {
    constexpr int kRounds = 2000;
    CountingRun work;
    for (int i = 0; i < kRounds; ++i) {
        auto* thread = new core::Thread(&work);
        thread->start();
        // A varying delay before join moves its flag test across the moment the run ends.
        const auto joinAt = Clock::now() + std::chrono::microseconds(i % 100);
        while (Clock::now() < joinAt) {
        }
        core::Thread::join(thread);
        core::releaseAndDelete(thread);
    }
    EXPECT_EQ(work.runs, kRounds);
}

struct SleepCase {
    std::int64_t ms;
    milliseconds atLeast;
};

class ThreadSleep : public testing::TestWithParam<SleepCase> {};

TEST_P(ThreadSleep, PausesForTheWholeTime) {
    const auto begin = Clock::now();
    core::Thread::sleep(GetParam().ms);
    EXPECT_GE(Clock::now() - begin, GetParam().atLeast);
}

// Below one second, and above it where whole seconds and the remainder are given separately.
INSTANTIATE_TEST_SUITE_P(Durations, ThreadSleep,
                         testing::Values(SleepCase{300, milliseconds(290)},
                                         SleepCase{1250, milliseconds(1240)}));

TEST(ThreadSleepZero, OnlyYields) {
    const auto begin = Clock::now();
    core::Thread::sleep(0);
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(1));
}

}  // namespace
