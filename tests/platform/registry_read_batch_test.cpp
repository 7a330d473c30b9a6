// A read batch on every system: the calls inside it mean what they mean outside one. A write is
// kept and seen by the reads after it, and a transaction inside a batch, or a batch inside a
// transaction, keeps or undoes its change as it would alone.
#include "platform/Registry.h"

#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

namespace registry_read_batch_test {
namespace {

using namespace platform;
using RegistryReadBatchTest = fenwix_test::TempRegistry;

constexpr char kOrvak[] = "SOFTWARE\\Orvak";

TEST_F(RegistryReadBatchTest, AWriteInsideIsKeptAndTheLaterReadsSeeIt) {
    setDword(kOrvak, "n", 1);
    {
        RegistryReadBatch batch;
        EXPECT_EQ(fenwix_test::dwordValue(1), value(kOrvak, "n"));
        setDword(kOrvak, "n", 2);
        EXPECT_EQ(fenwix_test::dwordValue(2), value(kOrvak, "n"));
        setDword(kOrvak, "n", 3);
        EXPECT_EQ(fenwix_test::dwordValue(3), value(kOrvak, "n"));
    }
    EXPECT_EQ(fenwix_test::dwordValue(3), value(kOrvak, "n"));
}

TEST_F(RegistryReadBatchTest, ATransactionInsideKeepsOrUndoesItsChange) {
    setDword(kOrvak, "n", 1);
    RegistryReadBatch batch;
    EXPECT_EQ(fenwix_test::dwordValue(1), value(kOrvak, "n"));
    {
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        setDword(kOrvak, "n", 2);
        EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
    }
    EXPECT_EQ(fenwix_test::dwordValue(2), value(kOrvak, "n"));
    {
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        setDword(kOrvak, "gone", 9);
    }
#ifndef _WIN32
    // Only Linux's store undoes a transaction that ends without commit().
    EXPECT_EQ(fenwix_test::RawValue(), value(kOrvak, "gone"));
#endif
    EXPECT_EQ(fenwix_test::dwordValue(2), value(kOrvak, "n"));
}

TEST_F(RegistryReadBatchTest, ABatchInsideATransactionSeesItsWritesAndLeavesItToCommit) {
    setDword(kOrvak, "n", 1);
    {
        RegistryTransaction transaction;
        ASSERT_EQ(ERROR_SUCCESS, transaction.status());
        setDword(kOrvak, "n", 2);
        {
            RegistryReadBatch batch;
            RegistryReadBatch nested;
            EXPECT_EQ(fenwix_test::dwordValue(2), value(kOrvak, "n"));
        }
        setDword(kOrvak, "n", 3);
        EXPECT_EQ(ERROR_SUCCESS, transaction.commit());
    }
    EXPECT_EQ(fenwix_test::dwordValue(3), value(kOrvak, "n"));
}

}  // namespace
}  // namespace registry_read_batch_test
