// The registry transaction between processes on Windows: another process waits for it, and
// gives up with ERROR_BUSY when it lasts longer than its time-out.
#include "platform/Registry.h"

#include "tests/support/SelfProcess.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace registry_transaction_win32_test {
namespace {

using platform::RegistryTransaction;
using RegistryTransactionProcesses = fenwix_test::TempRegistry;

// Run only as the other process: its exit code is the status of a transaction of its own.
TEST(RegistryTransactionOtherProcess, DISABLED_ExitsWithItsStatus) {
    RegistryTransaction transaction;
    std::exit(static_cast<int>(transaction.status()));
}

// Runs this program as the other process and returns its exit code, or -1.
int otherProcessStatus() {
    return fenwix_test::SelfProcess("RegistryTransactionOtherProcess.*", {}).wait();
}

TEST_F(RegistryTransactionProcesses, AnotherProcessWaitsAndGivesUpWhenItLastsTooLong) {
    {
        RegistryTransaction held;
        ASSERT_EQ(ERROR_SUCCESS, held.status());
        EXPECT_EQ(ERROR_BUSY, otherProcessStatus());
        EXPECT_EQ(ERROR_SUCCESS, held.commit());
    }
    EXPECT_EQ(ERROR_SUCCESS, otherProcessStatus());
}

}  // namespace
}  // namespace registry_transaction_win32_test
