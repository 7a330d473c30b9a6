// Reads that share one lock of the store's file, against a writer in another process: this
// process's reads hold the writer back for a moment at most, whether the reading thread sits idle
// or never pauses, and the first read after the writer is done sees its change. Over a plain
// store (a rollback journal, where a run of reads shares one snapshot) and over a player's
// overlay (a write-ahead log, where each read is a snapshot of its own).
#include "registry_posix_fixture.h"

#include "tests/support/SelfProcess.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace registry_test {
namespace {

// Run only as the writer: sets SOFTWARE\Orvak "n" to "after" in the store the variables name and
// exits with the error of the change, 0 when it was kept.
TEST(RegistrySnapshotWriter, DISABLED_SetsTheValue) {
    const char* store = std::getenv("FENWIX_TEST_STORE");
    const char* under = std::getenv("FENWIX_TEST_UNDER");
    if (store == nullptr || under == nullptr) {
        std::exit(ERROR_INVALID_PARAMETER);
    }
    selectRegistry({store, true, under});
    LONG error = ERROR_SUCCESS;
    {
        Key orvak;
        error =
            RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_ALL_ACCESS, orvak.out());
        if (error == ERROR_SUCCESS) {
            error = setValue(orvak, "n", REG_SZ, "after");
        }
    }
    std::exit(static_cast<int>(error));
}

struct SnapshotCase {
    const char* label;
    bool overOverlay;
};

class RegistrySnapshot : public RegistryTest, public ::testing::WithParamInterface<SnapshotCase> {
protected:
    // SOFTWARE\Orvak "n" is "before": in the store, or in the machine store below the overlay.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryTest::SetUp());
        if (GetParam().overOverlay) {
            under_ = path("machine.db");
            selectRegistry({under_, true, ""});
        }
        {
            Key orvak;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "n", REG_SZ, "before"));
        }
        selectRegistry({store_, true, under_});
        ASSERT_EQ(ERROR_SUCCESS,
                  RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_READ, orvak_.out()));
    }

    void TearDown() override {
        orvak_ = Key();
        RegistryTest::TearDown();
    }

    // Runs the writer to its end; its exit code.
    int runWriter() {
        return fenwix_test::SelfProcess("RegistrySnapshotWriter.*", {"FENWIX_TEST_STORE=" + store_,
                                                                     "FENWIX_TEST_UNDER=" + under_})
            .wait();
    }

    std::string under_;
    Key orvak_;
};

TEST_P(RegistrySnapshot, AReadThenNothingHoldsNoWriterBackAndTheNextReadSeesItsChange) {
    ASSERT_EQ("before", valueOf(orvak_, "n"));
    // Nothing of this process calls the store until the writer is done: a lock that only a later
    // call would let go of would keep the writer waiting until it gives up.
    EXPECT_EQ(ERROR_SUCCESS, runWriter());
    EXPECT_EQ("after", valueOf(orvak_, "n"));
}

TEST_P(RegistrySnapshot, AReaderThatNeverPausesHoldsNoWriterBackAndSeesTheChangeOnce) {
    ASSERT_EQ("before", valueOf(orvak_, "n"));
    std::atomic<bool> stop{false};
    std::atomic<bool> sawAfter{false};
    std::atomic<bool> wentBack{false};
    std::thread reader([&] {
        while (!stop) {
            const std::string value = valueOf(orvak_, "n");
            if (value == "after") {
                sawAfter = true;
            } else if (sawAfter) {
                wentBack = true;
            }
        }
    });
    const int writer = runWriter();
    // Read while the reader still reads, so that this read may join what it holds.
    const std::string next = valueOf(orvak_, "n");
    stop = true;
    reader.join();
    EXPECT_EQ(ERROR_SUCCESS, writer);
    EXPECT_EQ("after", next);
    EXPECT_FALSE(wentBack) << "a read saw the value the writer had replaced after its change";
}

const SnapshotCase kSnapshotCases[] = {
    {"Store", false},
    {"Overlay", true},
};

INSTANTIATE_TEST_SUITE_P(Processes, RegistrySnapshot, ::testing::ValuesIn(kSnapshotCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace registry_test
