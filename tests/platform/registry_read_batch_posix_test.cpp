// Read batches against a writer in another process: a batch's reads are one snapshot of the
// store, the writer's change waits for the batch to end (no longer), the next batch sees it, and
// a store file replaced between two batches is followed. Over a plain store (a rollback journal,
// where the batch holds the file's lock) and over a player's overlay (a write-ahead log, where
// the writer goes on while the batch reads its snapshot).
#include "registry_posix_fixture.h"

#include "tests/support/SelfProcess.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace registry_test {
namespace {

// Run only as the writer: creates the file FENWIX_TEST_MARK (when given) before it touches the
// store, then sets SOFTWARE\Orvak "n" to "after" in the store the variables name, and exits with
// the error of the change, 0 when it was kept.
TEST(RegistryReadBatchWriter, DISABLED_SetsTheValue) {
    const char* store = std::getenv("FENWIX_TEST_STORE");
    const char* under = std::getenv("FENWIX_TEST_UNDER");
    const char* mark = std::getenv("FENWIX_TEST_MARK");
    if (store == nullptr || under == nullptr) {
        std::exit(ERROR_INVALID_PARAMETER);
    }
    if (mark != nullptr) {
        std::ofstream(mark).put('1');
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

struct BatchCase {
    const char* label;
    bool overOverlay;
};

class RegistryReadBatchProcesses : public RegistryTest,
                                   public ::testing::WithParamInterface<BatchCase> {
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

    std::vector<std::string> writerEnvironment(const std::string& mark = "") const {
        std::vector<std::string> variables = {"FENWIX_TEST_STORE=" + store_,
                                              "FENWIX_TEST_UNDER=" + under_};
        if (!mark.empty()) {
            variables.push_back("FENWIX_TEST_MARK=" + mark);
        }
        return variables;
    }

    std::string under_;
    Key orvak_;
};

TEST_P(RegistryReadBatchProcesses, AChangeKeptBetweenTwoBatchesIsSeenByTheSecond) {
    {
        RegistryReadBatch batch;
        ASSERT_EQ("before", valueOf(orvak_, "n"));
    }
    // Nothing of this process holds the store now: the writer must not wait for it at all.
    EXPECT_EQ(ERROR_SUCCESS,
              fenwix_test::SelfProcess("RegistryReadBatchWriter.*", writerEnvironment()).wait());
    RegistryReadBatch batch;
    EXPECT_EQ("after", valueOf(orvak_, "n"));
}

TEST_P(RegistryReadBatchProcesses, AWriterThatComesDuringABatchKeepsItsChangeOnceTheBatchEnds) {
    const std::string mark = path("writer-started");
    std::optional<fenwix_test::SelfProcess> writer;
    {
        RegistryReadBatch batch;
        // The batch's first read begins its snapshot, and only then does the writer start:
        // started earlier, a writer quicker than this process would change the value before the
        // batch began, and there would be nothing of a batch to see.
        ASSERT_EQ("before", valueOf(orvak_, "n"));
        writer.emplace("RegistryReadBatchWriter.*", writerEnvironment(mark));
        // The writer is about to open the store and write once the mark is there; it must not
        // need the store before the mark, as this batch may keep the writer from going on. The
        // wait is bounded only so that a writer that never started fails rather than hangs.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (!std::filesystem::exists(mark) && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(std::filesystem::exists(mark)) << "the writer never started";
        // Whether the writer waits for the batch's lock (a rollback journal) or has written
        // already (a write-ahead log), the batch goes on reading what it began with.
        EXPECT_EQ("before", valueOf(orvak_, "n"));
    }
    // The batch's end lets the writer through well within its busy time-out.
    EXPECT_EQ(ERROR_SUCCESS, writer->wait());
    EXPECT_EQ("after", valueOf(orvak_, "n"));
}

const BatchCase kBatchCases[] = {
    {"Store", false},
    {"Overlay", true},
};

INSTANTIATE_TEST_SUITE_P(Processes, RegistryReadBatchProcesses, ::testing::ValuesIn(kBatchCases),
                         [](const auto& info) { return std::string(info.param.label); });

using RegistryReadBatchFiles = RegistryTest;

TEST_F(RegistryReadBatchFiles, AStoreReplacedBetweenTwoBatchesIsFollowed) {
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
    ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "from", REG_SZ, "first"));
    std::filesystem::copy_file(store_, path("copy.db"));
    {
        Sqlite copy(path("copy.db"));
        ASSERT_EQ(SQLITE_OK, copy.exec("UPDATE vals SET data='replaced' WHERE name='from'"));
    }
    {
        RegistryReadBatch batch;
        ASSERT_EQ("first", valueOf(orvak, "from"));
    }
    ASSERT_EQ(0, std::rename(path("copy.db").c_str(), store_.c_str()));
    {
        RegistryReadBatch batch;
        EXPECT_EQ("replaced", valueOf(orvak, "from"));
        ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "added", REG_SZ, "here"));
    }
    // The write went to the file the path names now.
    Sqlite stored(store_);
    EXPECT_EQ("here", stored.text("SELECT data FROM vals WHERE name='added'"));
}

}  // namespace
}  // namespace registry_test
