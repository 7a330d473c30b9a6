// The store's files as other programs change them while a process uses the store: a store left
// in write-ahead-log mode, and files deleted, replaced or made while a selection is in use.
// The Linux store's own SQLite file; what both systems share is registry_contract_test's.
#include "registry_posix_fixture.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace registry_test {
namespace {

using namespace std::string_literals;
using Values = std::vector<std::pair<std::string, std::string>>;

using RegistryJournal = RegistryTest;

// A store as an earlier build left it: in write-ahead-log mode, with a value in it.
void writeWalStore(const std::string& path) {
    std::ofstream(path, std::ios::binary);
    Sqlite direct(path);
    ASSERT_EQ("wal", direct.text("PRAGMA journal_mode=WAL"));
    ASSERT_EQ(
        SQLITE_OK,
        direct.exec("CREATE TABLE keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
                    " path TEXT NOT NULL UNIQUE COLLATE NOCASE,"
                    " parent TEXT NOT NULL COLLATE NOCASE, name TEXT NOT NULL COLLATE NOCASE);"
                    "CREATE INDEX keys_parent ON keys(parent);"
                    "CREATE TABLE vals(path TEXT NOT NULL COLLATE NOCASE,"
                    " name TEXT NOT NULL COLLATE NOCASE, type INTEGER NOT NULL,"
                    " data BLOB NOT NULL, PRIMARY KEY(path, name)) WITHOUT ROWID;"
                    "INSERT INTO keys(path, parent, name) VALUES('SOFTWARE', '', 'SOFTWARE');"
                    "INSERT INTO vals VALUES('SOFTWARE', 'kept', 1, 'yes');"));
}

TEST_F(RegistryJournal, AWritableOpeningLeavesNoWriteAheadLog) {
    dropConnections();
    std::filesystem::remove(store_);
    ASSERT_NO_FATAL_FAILURE(writeWalStore(store_));

    selectRegistry({store_, true, ""});
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE", key.out()));
    EXPECT_EQ("yes", valueOf(key, "kept"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "added", REG_SZ, "too"));
    EXPECT_EQ("delete", Sqlite(store_).text("PRAGMA journal_mode"));
    EXPECT_FALSE(std::filesystem::exists(store_ + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(store_ + "-shm"));
}

// The file's change counter (bytes 24 to 27 of its header), which every change of the file moves.
std::string changeCounter(const std::string& path) {
    return fileContents(path).substr(24, 4);
}

// A record written again as it is (its keys made again, the same values set) changes nothing, so
// the file is not written: no journal, no wait for the disk.
TEST_F(RegistryJournal, WritingWhatIsThereLeavesTheFileAlone) {
    const auto writeRecord = [] {
        RegistryTransaction transaction;
        Key key;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\12", key.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(key, "version", REG_SZ, "1.0"));
        ASSERT_EQ(ERROR_SUCCESS, transaction.commit());
    };
    ASSERT_NO_FATAL_FAILURE(writeRecord());
    const std::string before = changeCounter(store_);
    ASSERT_NO_FATAL_FAILURE(writeRecord());
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
    EXPECT_EQ(before, changeCounter(store_));
}

TEST_F(RegistryJournal, AStoreAnotherProgramHoldsInWalModeIsUsedAsItIs) {
    dropConnections();
    std::filesystem::remove(store_);
    ASSERT_NO_FATAL_FAILURE(writeWalStore(store_));
    Sqlite older(store_);
    ASSERT_EQ("yes", older.text("SELECT data FROM vals"));

    selectRegistry({store_, true, ""});
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE", key.out()));
    EXPECT_EQ("yes", valueOf(key, "kept"));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "added", REG_SZ, "too"));
    EXPECT_EQ("too", older.text("SELECT data FROM vals WHERE name='added'"));
}

// Files are swapped the way installers and people do it: a copy renamed over the path, or the
// file deleted.
void replaceWith(const std::string& copy, const std::string& path) {
    ASSERT_EQ(0, std::rename(copy.c_str(), path.c_str())) << copy;
}

struct FileChange {
    const char* label;
    // The store is selected over an overlay, and the machine store below it is what changes.
    bool underOverlay;
    // Replaced by the copy taken while "from" was "first"; otherwise deleted.
    bool replaced;
};

class RegistryFileChange : public RegistryTest, public ::testing::WithParamInterface<FileChange> {
protected:
    // The file that changes holds SOFTWARE\Orvak "from" = "second", and a copy of it taken
    // while that was "first" lies beside it; SOFTWARE\Orvak\late exists only since the copy.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryTest::SetUp());
        changing_ = GetParam().underOverlay ? path("machine.db") : store_;
        selectRegistry({changing_, true, ""});
        {
            Key orvak;
            ASSERT_EQ(ERROR_SUCCESS,
                      RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "from", REG_SZ, "first"));
            std::filesystem::copy_file(changing_, path("copy.db"));
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "from", REG_SZ, "second"));
            Key late;
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(orvak, "late", late.out()));
        }
        if (GetParam().underOverlay) {
            selectRegistry({store_, true, changing_});
        }
    }

    // Deletes or replaces the changing file as the case says.
    void change() {
        if (GetParam().replaced) {
            replaceWith(path("copy.db"), changing_);
        } else {
            ASSERT_TRUE(std::filesystem::remove(changing_));
        }
    }

    std::string changing_;
};

TEST_P(RegistryFileChange, TheNextCallSeesTheFileThePathNamesNow) {
    const FileChange& c = GetParam();
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_ALL_ACCESS, orvak.out()));
    Key late;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(orvak, "late", 0, KEY_READ, late.out()));
    ASSERT_EQ("second", valueOf(orvak, "from"));

    ASSERT_NO_FATAL_FAILURE(change());

    // A handle opened before goes on with the key of its path, where there is one.
    EXPECT_EQ(c.replaced ? "first" : "<error 1018>", valueOf(orvak, "from"));
    EXPECT_EQ(ERROR_KEY_DELETED, RegEnumKeyA(late, 0, std::vector<char>(256).data(), 256));
    Key fresh;
    EXPECT_EQ(c.replaced ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_READ, fresh.out()));
    if (c.replaced) {
        EXPECT_EQ("first", valueOf(fresh, "from"));
    }

    // Writes land in the file that the path names, where other programs look.
    {
        Key written;
        ASSERT_EQ(ERROR_SUCCESS,
                  RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games", written.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(written, "score", REG_SZ, "after"));
    }
    dropConnections();
    selectRegistry({store_, false, ""});
    Key stored;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games", 0,
                                           KEY_READ, stored.out()));
    EXPECT_EQ((Values{{"score", "after"}}), valuesOf(stored));
}

const FileChange kFileChanges[] = {
    {"StoreReplaced", false, true},
    {"StoreDeleted", false, false},
    {"MachineStoreReplaced", true, true},
    {"MachineStoreDeleted", true, false},
};

INSTANTIATE_TEST_SUITE_P(Files, RegistryFileChange, ::testing::ValuesIn(kFileChanges),
                         [](const auto& info) { return std::string(info.param.label); });

using RegistryFileAppears = RegistryTest;

TEST_F(RegistryFileAppears, AMachineStoreMadeAfterTheOverlayOpenedIsSeen) {
    const std::string machine = path("machine.db");
    selectRegistry({path("made.db"), true, ""});
    {
        Key orvak;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
        ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "installed", REG_SZ, "yes"));
    }
    selectRegistry({store_, true, machine});
    Key before;
    ASSERT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, before.out()));

    ASSERT_NO_FATAL_FAILURE(replaceWith(path("made.db"), machine));

    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_READ, orvak.out()));
    EXPECT_EQ("yes", valueOf(orvak, "installed"));
}

}  // namespace
}  // namespace registry_test
