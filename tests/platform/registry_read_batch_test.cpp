// A read batch on every system: the calls inside it mean what they mean outside one. A loader
// reads the same inside as outside, a write is kept and seen by the reads after it (values,
// subkeys, keys deleted under an open handle), and a transaction inside a batch, or a batch inside
// a transaction, keeps or undoes its change as it would alone.
#include "platform/Registry.h"

#include "tests/support/LoaderView.h"
#include "tests/support/TempRegistry.h"

#include <gtest/gtest.h>

#include <string>

namespace registry_read_batch_test {
namespace {

using namespace platform;
using fenwix_test::Key;
constexpr char kOrvak[] = "SOFTWARE\\Orvak";
constexpr char kGames[] = "SOFTWARE\\Orvak\\games";

class RegistryReadBatchTest : public fenwix_test::TempRegistry {
protected:
    static void fillGames();
};

// The games as loaders find them, with what reading a key whole must get right: names asked in
// other letters, texts longer than a short buffer, the unnamed value, a key of more values than
// any record, a key without values, a key below a key.
void RegistryReadBatchTest::fillGames() {
    const std::string games = kGames;
    setText(games + "\\12", "version", "1.0");
    setDword(games + "\\12", "checkdays", 7);
    setText(games + "\\12", "installdir", "C:\\a folder longer than 16");
    setText(games + "\\12", "", "unnamed");
    setText(games + "\\Alpha", "VERSION", "2.5");
    setDword(games + "\\Alpha\\deeper", "n", 1);
    for (int i = 0; i < 100; ++i) {
        setDword(games + "\\many", ("v" + std::to_string(i)).c_str(), i);
    }
    createKey(games + "\\empty");
}

std::string gamesView() {
    return fenwix_test::loaderView(
        kGames, {"version", "Version", "checkdays", "installdir", "", "v42", "missing"},
        {"ALPHA", "alpha\\DEEPER", "none", "none\\deeper", "12\\none"});
}

TEST_F(RegistryReadBatchTest, ALoaderReadsTheSameInsideAsOutside) {
    fillGames();
    const std::string outside = gamesView();
    RegistryReadBatch batch;
    EXPECT_EQ(outside, gamesView());
    // Read twice in one batch, where the second time finds everything kept.
    EXPECT_EQ(outside, gamesView());
}

TEST_F(RegistryReadBatchTest, ChangesInsideAreSeenThroughOpenHandles) {
    fillGames();
    RegistryReadBatch batch;
    Key games;
    ASSERT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kGames, 0, KEY_READ, games.out()));
    char name[256];
    for (DWORD index = 0;
         platform::RegEnumKeyA(games.get(), index, name, sizeof name) == ERROR_SUCCESS; ++index) {
    }
    Key twelve;
    Key alpha;
    ASSERT_EQ(ERROR_SUCCESS, platform::RegOpenKeyExA(games.get(), "12", 0, KEY_READ, twelve.out()));
    ASSERT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(games.get(), "Alpha", 0, KEY_READ, alpha.out()));
    const auto version = [](HKEY key) {
        char data[16] = {};
        DWORD length = sizeof data;
        const LONG rc = platform::RegQueryValueExA(key, "version", nullptr, nullptr,
                                                   reinterpret_cast<BYTE*>(data), &length);
        return rc == ERROR_SUCCESS ? std::string(data) : "error " + std::to_string(rc);
    };
    EXPECT_EQ("1.0", version(twelve.get()));
    EXPECT_EQ("2.5", version(alpha.get()));

    setText(std::string(kGames) + "\\12", "version", "1.1");
    EXPECT_EQ("1.1", version(twelve.get()));

    createKey(std::string(kGames) + "\\13");
    Key thirteen;
    EXPECT_EQ(ERROR_SUCCESS,
              platform::RegOpenKeyExA(games.get(), "13", 0, KEY_READ, thirteen.out()));

    deleteTree(std::string(kGames) + "\\Alpha");
    Key gone;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              platform::RegOpenKeyExA(games.get(), "Alpha", 0, KEY_READ, gone.out()));
    EXPECT_EQ("error " + std::to_string(ERROR_KEY_DELETED), version(alpha.get()));
}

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
