#include "core/Object.h"

#include "tests/support/ReferenceCount.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

using testsupport::countOf;

// How an output stream writes a pointer: upper-case hex, zero-filled to the pointer's width.
std::string addressText(const void* p) {
    std::ostringstream out;
    out << std::hex << std::uppercase << std::setfill('0') << std::setw(2 * sizeof(void*))
        << reinterpret_cast<std::uintptr_t>(p);
    return out.str();
}

TEST(ObjectCount, NewObjectHoldsOneReference) {
    core::Object object;
    EXPECT_EQ(countOf(object), 1);
    EXPECT_EQ(object.release(), 0);
}

TEST(ObjectCount, ReleaseReturnsWhatIsLeftAndNeverDropsBelowOne) {
    auto* object = new core::Object;
    for (int i = 0; i < 3; ++i) {
        object->addRef();
    }
    EXPECT_EQ(object->release(), 3);
    EXPECT_EQ(object->release(), 2);
    EXPECT_EQ(object->release(), 1);
    EXPECT_EQ(object->release(), 0);
    // A holder that releases again after the last one must not drive the count to 0 or below.
    EXPECT_EQ(object->release(), 0);
    EXPECT_EQ(countOf(*object), 1);

    testing::internal::CaptureStderr();
    delete object;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(ObjectCount, DeletingASharedObjectWritesTheLeakLine) {
    auto* object = new core::Object;
    object->addRef();
    object->addRef();
    const std::string address = addressText(object);

    testing::internal::CaptureStderr();
    delete object;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "##DEBUG## memory leak for object at " + address + " ref count = 3 ##DEBUG##\n");
}

TEST(ObjectCount, ConcurrentAddRefAndReleaseLoseNoUpdate) {
    core::Object object;
    constexpr int kThreads = 4;
    constexpr int kRounds = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&object] {
            for (int i = 0; i < kRounds; ++i) {
                object.addRef();
                object.addRef();
                object.release();
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(countOf(object), 1 + kThreads * kRounds);
    for (int i = 0; i < kThreads * kRounds; ++i) {
        object.release();
    }
    EXPECT_EQ(object.release(), 0);
}

TEST(ObjectCopy, CopyStartsWithAFreshCountAndLeavesTheSourceAlone) {
    core::Object source;
    source.addRef();
    source.addRef();

    core::Object copy(source);
    EXPECT_EQ(countOf(copy), 1);
    EXPECT_EQ(countOf(source), 3);

    source.release();
    source.release();
}

TEST(ObjectCopy, AssignmentKeepsEachSidesCount) {
    core::Object shared;
    shared.addRef();
    shared.addRef();
    core::Object plain;

    plain = shared;
    EXPECT_EQ(countOf(plain), 1);
    EXPECT_EQ(countOf(shared), 3);

    shared = plain;
    EXPECT_EQ(countOf(shared), 3);
    EXPECT_EQ(countOf(plain), 1);

    shared.release();
    shared.release();
}

TEST(ObjectToString, IsTheZeroFilledUpperCaseAddress) {
    core::Object first;
    core::Object second;
    const std::string text = first.toString();

    EXPECT_EQ(text, addressText(&first));
    EXPECT_EQ(text.size(), 2 * sizeof(void*));
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos) << text;
    EXPECT_NE(text, second.toString());
}

TEST(ObjectMonitor, TimedWaitWithoutNotifierReturnsAfterItsTime) {
    core::Object object;
    const auto begin = Clock::now();
    object.wait(1500);
    EXPECT_GE(Clock::now() - begin, milliseconds(1400));
}

TEST(ObjectMonitor, NotificationWithNobodyWaitingIsNotRemembered) {
    core::Object object;
    object.notify();
    object.notifyAll();
    const auto begin = Clock::now();
    object.wait(500);
    EXPECT_GE(Clock::now() - begin, milliseconds(450));
}

// Threads that each wait once on one object and count themselves when they wake.
class ObjectMonitorWaiters : public testing::Test {
protected:
    void startWaiters(int count) {
        tids_ = std::vector<std::atomic<pid_t>>(count);
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this, i] {
                tids_[i].store(currentThread());
                object_.wait(0);
                ++woken_;
            });
        }
    }

    // A waiter can only fall asleep in the kernel inside wait (on the monitor's lock or its
    // condition). When every waiter is seen asleep in two scans some time apart, none is still
    // queueing for the lock, so each is waiting on the condition and can be notified.
    bool waitUntilAllAsleep() {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int scansAllAsleep = 0;
        while (scansAllAsleep < 2) {
            if (woken_ > 0 || Clock::now() > deadline) {
                return false;
            }
            scansAllAsleep = allAsleep() ? scansAllAsleep + 1 : 0;
            std::this_thread::sleep_for(milliseconds(30));
        }
#ifdef _WIN32
        std::this_thread::sleep_for(kSettling);
#endif
        return true;
    }

    // Polls up to a generous deadline; the waiters' wake-up is the event, not its speed.
    bool waitForWoken(int expected) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (woken_ < expected && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        return woken_ == expected;
    }

    void TearDown() override {
        while (woken_ < static_cast<int>(threads_.size())) {
            object_.notifyAll();
            std::this_thread::sleep_for(milliseconds(5));
        }
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    core::Object object_;
    std::atomic<int> woken_{0};

private:
    bool allAsleep() const {
        for (const auto& tid : tids_) {
            if (tid == 0 || !isAsleep(tid)) {
                return false;
            }
        }
        return true;
    }

#ifdef _WIN32
    // Windows shows a test no thread's scheduling state: a waiter that has named itself counts
    // as asleep, and waitUntilAllAsleep then leaves it a settling time to reach the condition,
    // which is ample for the few instructions between the two even on a loaded machine.
    static constexpr milliseconds kSettling{300};

    static pid_t currentThread() {
        return 1;
    }

    static bool isAsleep(pid_t) {
        return true;
    }
#else
    static pid_t currentThread() {
        return gettid();
    }

    static bool isAsleep(pid_t tid) {
        std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the command name, which is in parentheses and may hold anything.
        const auto close = line.rfind(')');
        return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
    }
#endif

    std::vector<std::atomic<pid_t>> tids_;
    std::vector<std::thread> threads_;
};

TEST_F(ObjectMonitorWaiters, UnlimitedWaitLastsUntilNotified) {
    startWaiters(1);
    ASSERT_TRUE(waitUntilAllAsleep());
    std::this_thread::sleep_for(milliseconds(200));
    EXPECT_EQ(woken_, 0);

    object_.notify();
    EXPECT_TRUE(waitForWoken(1));
}

TEST_F(ObjectMonitorWaiters, NotifyWakesExactlyOneWaiter) {
    startWaiters(3);
    ASSERT_TRUE(waitUntilAllAsleep());

    object_.notify();
    ASSERT_TRUE(waitForWoken(1));
    std::this_thread::sleep_for(milliseconds(300));
    EXPECT_EQ(woken_, 1);
}

TEST_F(ObjectMonitorWaiters, NotifyAllWakesEveryWaiter) {
    startWaiters(3);
    ASSERT_TRUE(waitUntilAllAsleep());

    object_.notifyAll();
    EXPECT_TRUE(waitForWoken(3));
}

}  // namespace
