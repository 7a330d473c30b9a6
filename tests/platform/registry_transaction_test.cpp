// The registry transaction's mutual exclusion, on every system: a value read, changed and
// written back inside one is never changed by another thread meanwhile.
#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace registry_transaction_test {
namespace {

using namespace platform;
using RegistryTransactionTest = fenwix_test::TempRegistry;

constexpr char kCounter[] = "SOFTWARE\\Orvak\\counter";

// Adds one to the counter as a loader and a writer of the library do: open, read, write back.
void increment() {
    KeyHandle key;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, kCounter, key.out()));
    RegistryValues values(key.get());
    std::int32_t count = 0;
    values.readNumber("count", [&](std::int32_t n) { count = n; });
    ASSERT_EQ(ERROR_SUCCESS, setNumber(key.get(), "count", count + 1));
}

TEST_F(RegistryTransactionTest, ThreadsTakeTurnsSoNoIncrementIsLost) {
    constexpr int kEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i) {
                RegistryTransaction transaction;
                ASSERT_EQ(ERROR_SUCCESS, transaction.status());
                increment();
                ASSERT_EQ(ERROR_SUCCESS, transaction.commit());
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(fenwix_test::dwordValue(3 * kEach), value(kCounter, "count"));
}

TEST_F(RegistryTransactionTest, TheHoldingThreadsCallsTakePartAndCommitEndsIt) {
    RegistryTransaction transaction;
    ASSERT_EQ(ERROR_SUCCESS, transaction.status());
    increment();
    increment();
    EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
    EXPECT_EQ(ERROR_INVALID_HANDLE, transaction.commit());
    EXPECT_EQ(fenwix_test::dwordValue(2), value(kCounter, "count"));
}

TEST_F(RegistryTransactionTest, AnotherThreadWaitsUntilTheEnd) {
    std::thread other;
    {
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        increment();
        other = std::thread([] {
            RegistryTransaction waiting;
            EXPECT_EQ(ERROR_SUCCESS, waiting.status());
            // The holder's write and its own are both there, in that order.
            EXPECT_EQ(fenwix_test::dwordValue(2), value(kCounter, "count"));
            increment();
            waiting.commit();
        });
        increment();
        EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
    }
    other.join();
    EXPECT_EQ(fenwix_test::dwordValue(3), value(kCounter, "count"));
}

}  // namespace
}  // namespace registry_transaction_test
