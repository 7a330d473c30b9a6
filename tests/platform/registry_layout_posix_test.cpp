// Where the store is and what state its files are in: read-only stores, a per-user overlay over
// the machine store, damaged files and a file someone else keeps locked.
// The Linux store's own SQLite file; what both systems share is registry_contract_test's.
#include "registry_posix_fixture.h"

#include "tests/support/LoaderView.h"

#include <chrono>
#include <cstdint>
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

// A store with a little of everything, written through a writable selection of path.
void writeSampleStore(const std::string& path) {
    // Leaves path selected for writing when it returns, so a test that needs another mode must
    // select again. The ASSERTs only leave this function, which is why the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE.
    selectRegistry({path, true, ""});
    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
    // The s suffix makes a std::string of six bytes that includes the NUL; a plain literal would
    // be cut off at it.
    ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "Name", REG_SZ, "Orvak\0"s));
    Key game;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(orvak, "games\\12", game.out()));
    ASSERT_EQ(ERROR_SUCCESS, setDword(game, "score", 300));
}

using RegistryReadOnly = RegistryTest;

TEST_F(RegistryReadOnly, ReadsWorkAndEveryWriteIsRefused) {
    ASSERT_NO_FATAL_FAILURE(writeSampleStore(store_));
    selectRegistry({store_, false, ""});
    // A snapshot of the file's bytes, compared at the end of the test: a refused write must not
    // merely report an error, it must leave the file exactly as it was.
    const std::string before = fileContents(store_);
    ASSERT_FALSE(before.empty());

    Key orvak;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_READ, orvak.out()));
    EXPECT_EQ("Orvak\0"s, valueOf(orvak, "Name"));
    EXPECT_EQ(std::vector<std::string>{"games"}, subKeyNames(orvak));
    Key game;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(orvak, "games\\12", 0, KEY_READ, game.out()));
    // A DWORD is stored with its low byte first: 300 is 0x012C, hence 2c 01 00 00.
    EXPECT_EQ("\x2c\x01\0\0"s, valueOf(game, "score"));

    // Kept in a table so that a failure names its operation. The calls cover three stages:
    // creating, which is refused even for a key that exists already; opening with any right to
    // write; and changing or deleting, partly through the handles opened above for reading.
    const std::pair<const char*, std::function<LONG()>> writes[] = {
        {"create a new key",
         [] {
             Key key;
             return RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\new", key.out());
         }},
        {"create an existing key",
         [] {
             Key key;
             return RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key.out());
         }},
        {"open for KEY_WRITE",
         [] {
             Key key;
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_WRITE, key.out());
         }},
        {"open for KEY_ALL_ACCESS",
         [] {
             Key key;
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", 0, KEY_ALL_ACCESS,
                                  key.out());
         }},
        {"open for KEY_SET_VALUE",
         [] {
             Key key;
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_SET_VALUE, key.out());
         }},
        {"set a value", [&] { return setValue(orvak, "Name", REG_SZ, "changed"); }},
        {"delete a value", [&] { return RegDeleteValueA(game, "score"); }},
        {"delete a key",
         [] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\12"); }},
        {"delete a tree", [] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE"); }},
    };
    for (const auto& [what, write] : writes) {
        EXPECT_EQ(ERROR_ACCESS_DENIED, write()) << what;
    }

    EXPECT_EQ("Orvak\0"s, valueOf(orvak, "Name"));
    EXPECT_EQ("\x2c\x01\0\0"s, valueOf(game, "score"));
    // Compares bytes and not just values, since a rewrite with the same content would otherwise go
    // unnoticed.
    EXPECT_EQ(before, fileContents(store_));
}

// A store whose file does not exist behaves like an empty one: the root can be queried and
// enumerated, a subkey is not found, and creating is refused for lack of rights and not because
// the file is absent.
TEST_F(RegistryReadOnly, AMissingFileReadsAsEmptyAndStaysMissing) {
    const std::string missing = path("missing.db");
    selectRegistry({missing, false, ""});

    Key key;
    EXPECT_EQ(ERROR_FILE_NOT_FOUND,
              RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, key.out()));
    DWORD subKeys = 99, values = 99;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys, nullptr,
                               nullptr, &values, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(0u, subKeys);
    EXPECT_EQ(0u, values);
    EXPECT_TRUE(subKeyNames(HKEY_LOCAL_MACHINE).empty());
    EXPECT_EQ(ERROR_ACCESS_DENIED, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE", key.out()));
    // Checked last because any of the calls above might have created the file, SQLite being able
    // to do so on opening.
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// A machine store written first, then a user's overlay selected over it.
class RegistryOverlay : public RegistryTest {
protected:
    // Order matters: the machine store is selected alone and filled first, and only then does the
    // overlay go over it. From the second selection on, writes go to the overlay file. The tests
    // start with both stores in view.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(RegistryTest::SetUp());
        machine_ = path("machine.db");
        overlay_ = path("overlay.db");

        selectRegistry({machine_, true, ""});
        ASSERT_NO_FATAL_FAILURE(fillOrvak([](HKEY orvak) {
            // The lengths are all different, 80 and 50 bytes here against 5 and 10 in the overlay,
            // so a reported maximum reveals which values were counted.
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "Shared", REG_SZ, std::string(80, 'm')));
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "MachineOnly", REG_SZ, std::string(50, 'm')));
            for (const char* game : {"games\\12", "games\\Alpha"}) {
                Key key;
                ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(orvak, game, key.out()));
                ASSERT_EQ(ERROR_SUCCESS, setValue(key, "from", REG_SZ, "machine"));
            }
        }));
        selectRegistry({overlay_, true, machine_});
        ASSERT_NO_FATAL_FAILURE(fillOrvak([](HKEY orvak) {
            // Written in lower case on purpose, as "ALPHA" is in capitals below: shadowing and
            // merging have to match names without regard to case.
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "shared", REG_SZ, "short"));
            ASSERT_EQ(ERROR_SUCCESS, setValue(orvak, "OverlayOnly", REG_SZ, std::string(10, 'o')));
            for (const char* game : {"games\\13", "games\\ALPHA"}) {
                Key key;
                // The overlay's keys get no values, so whatever is later read from "alpha" must
                // come from the machine store.
                ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(orvak, game, key.out()));
            }
        }));
    }

    // Runs fill on SOFTWARE\Orvak of the store selected now, made as needed.
    template <typename Fill>
    void fillOrvak(Fill fill) {
        // A failed ASSERT here, or in the lambda passed in, only leaves that function; SetUp stops
        // because it wraps the call in ASSERT_NO_FATAL_FAILURE.
        Key orvak;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", orvak.out()));
        fill(orvak.get());
    }

    // Returns a value, so it cannot use ASSERT, which needs a void function. When the open fails,
    // the test is marked as failed but continues with the key it got.
    Key open(const char* subKey, REGSAM access = KEY_READ) {
        Key key;
        EXPECT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_LOCAL_MACHINE, subKey, 0, access, key.out()))
            << subKey;
        return key;
    }

    std::string machine_;
    std::string overlay_;
};

TEST_F(RegistryOverlay, ReadsSeeBothAndTheOverlayShadows) {
    const Key orvak = open("SOFTWARE\\Orvak");
    EXPECT_EQ("short", valueOf(orvak, "Shared"));
    EXPECT_EQ(std::string(50, 'm'), valueOf(orvak, "MachineOnly"));
    EXPECT_EQ(std::string(10, 'o'), valueOf(orvak, "OverlayOnly"));
    EXPECT_EQ("machine", valueOf(open("SOFTWARE\\Orvak\\games\\12"), "from"));
    // A key in both: the machine's values show through where the overlay has none.
    EXPECT_EQ("machine", valueOf(open("SOFTWARE\\Orvak\\games\\alpha"), "from"));

    // Both stores form one sorted list. The value they share appears once, with the overlay's data
    // and the overlay's spelling "shared".
    EXPECT_EQ((Values{{"MachineOnly", std::string(50, 'm')},
                      {"OverlayOnly", std::string(10, 'o')},
                      {"shared", "short"}}),
              valuesOf(orvak));
    DWORD values = 0, maxValueLength = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(orvak, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, &maxValueLength, nullptr, nullptr));
    // Two values in each store with one name in common make three, not four.
    EXPECT_EQ(3u, values);
    // The shadowed machine value (80 bytes) is not among them.
    EXPECT_EQ(50u, maxValueLength);
}

TEST_F(RegistryOverlay, SubkeysOfBothEnumerateOnce) {
    const Key games = open("SOFTWARE\\Orvak\\games");
    const std::vector<std::string> names = subKeyNames(games);
    // The machine has "12" and "Alpha", the overlay "13" and "ALPHA", which makes three names once
    // case is ignored.
    ASSERT_EQ(3u, names.size());
    EXPECT_EQ("12", names[0]);
    EXPECT_EQ("13", names[1]);
    // Either store's spelling is accepted for the key they share; what matters is that it is
    // listed once.
    EXPECT_TRUE(names[2] == "Alpha" || names[2] == "ALPHA") << names[2];

    DWORD subKeys = 0;
    ASSERT_EQ(ERROR_SUCCESS,
              RegQueryInfoKeyA(games, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_EQ(3u, subKeys);
    // Keys made in both stores under the same spelling are not listed twice either.
    EXPECT_EQ(std::vector<std::string>{"SOFTWARE"}, subKeyNames(HKEY_LOCAL_MACHINE));
    EXPECT_EQ(std::vector<std::string>{"Orvak"}, subKeyNames(open("SOFTWARE")));
}

// Inside a read batch a loader reads whole keys and keeps a walk's subkeys: the same as outside,
// with keys and values in both databases counted once and the overlay's shadowing the machine's.
TEST_F(RegistryOverlay, ALoaderReadsTheSameInsideABatch) {
    // Builds the same description for both runs from names in mixed case, names held by only one
    // store and a name that is nowhere, so found and missing entries are both compared.
    const auto view = [] {
        return fenwix_test::loaderView("SOFTWARE\\Orvak\\games", {"from", "FROM", "none"},
                                       {"alpha", "12", "none"}) +
               fenwix_test::loaderView("SOFTWARE", {"shared", "MachineOnly", "OverlayOnly"}, {});
    };
    // Has to be taken before the batch object exists, because the batch lasts from its declaration
    // to the end of the test.
    const std::string outside = view();
    RegistryReadBatch batch;
    EXPECT_EQ(outside, view());
}

// A walk that has reached its end reads the key again when either database was written since,
// here by other programs: what they added is found at the next index; with nothing written the
// end stays the end.
TEST_F(RegistryOverlay, AWalkAtItsEndSeesWhatOtherProgramsAddedBelowOrAbove) {
    const Key orvak = open("SOFTWARE\\Orvak");
    // Walks the values to the end first. They occupy the indexes 0 to 2, so the test goes on from
    // index 3.
    ASSERT_EQ(3u, valuesOf(orvak).size());
    char name[32];
    DWORD nameLength = sizeof name;
    EXPECT_EQ(ERROR_NO_MORE_ITEMS,
              RegEnumValueA(orvak, 3, name, &nameLength, nullptr, nullptr, nullptr, nullptr));

    // The names begin with "x" and "y" so that they sort behind the three present values. The
    // first must appear at index 3 and the second at 4; a name sorting earlier would shift the
    // others and not appear at the end.
    const struct {
        const std::string* file;
        const char* name;
    } added[] = {{&machine_, "x from the machine"}, {&overlay_, "y from the overlay"}};
    DWORD index = 3;
    for (const auto& [file, value] : added) {
        SCOPED_TRACE(value);
        // A direct SQLite connection to the file, bypassing the registry functions, so the walk
        // can learn of the new row only from the database.
        Sqlite other(*file);
        ASSERT_EQ(SQLITE_OK, other.exec(("INSERT INTO vals(path, name, type, data) VALUES("
                                         "'SOFTWARE\\Orvak', '"s +
                                         value + "', 1, x'00')")
                                            .c_str()));
        // The length is the buffer's size on the way in and the name's length on the way out, so
        // it has to be set again before the next call.
        nameLength = sizeof name;
        ASSERT_EQ(ERROR_SUCCESS, RegEnumValueA(orvak, index, name, &nameLength, nullptr, nullptr,
                                               nullptr, nullptr));
        EXPECT_STREQ(value, name);
        ++index;
        nameLength = sizeof name;
        // With one value added the end moves by just one; this also brings the walk to its end
        // again before the next file is changed.
        EXPECT_EQ(ERROR_NO_MORE_ITEMS, RegEnumValueA(orvak, index, name, &nameLength, nullptr,
                                                     nullptr, nullptr, nullptr));
    }
}

TEST_F(RegistryOverlay, WritingAMachineKeyLandsInTheOverlay) {
    {
        // Before this, the key exists only in the machine store. It is opened in another case and
        // for writing, so the first write has to create its counterpart in the overlay.
        const Key game = open("software\\orvak\\GAMES\\12", KEY_SET_VALUE | KEY_QUERY_VALUE);
        ASSERT_EQ(ERROR_SUCCESS, setDword(game, "best", 4200));
        // 4200 is 0x1068, stored low byte first as 68 10 00 00.
        EXPECT_EQ("\x68\x10\0\0"s, valueOf(game, "best"));
        // Now that the overlay has the key too, the machine's other values must still show
        // through; only the write that follows shadows "from".
        EXPECT_EQ("machine", valueOf(game, "from"));
        ASSERT_EQ(ERROR_SUCCESS, setValue(game, "from", REG_SZ, "player"));
        EXPECT_EQ("player", valueOf(game, "from"));
    }
    // Writing through a differently spelled path renames nothing.
    EXPECT_EQ(std::vector<std::string>{"SOFTWARE"}, subKeyNames(HKEY_LOCAL_MACHINE));
    // Still "12", "13" and "alpha": the overlay's new copy of "12" is merged with the machine's
    // and not counted a second time.
    EXPECT_EQ(3u, subKeyNames(open("SOFTWARE\\Orvak\\games")).size());
    EXPECT_EQ(std::vector<std::string>{"games"}, subKeyNames(open("SOFTWARE\\Orvak")));

    // Selecting the files one at a time shows what each really contains. The machine store must be
    // without "best" and still have its own "from"; the overlay alone must hold both written
    // values.
    selectRegistry({machine_, false, ""});
    {
        const Key game = open("SOFTWARE\\Orvak\\games\\12");
        EXPECT_EQ((Values{{"from", "machine"}}), valuesOf(game));
    }
    selectRegistry({overlay_, false, ""});
    EXPECT_EQ((Values{{"best", "\x68\x10\0\0"s}, {"from", "player"}}),
              valuesOf(open("SOFTWARE\\Orvak\\games\\12")));
}

TEST_F(RegistryOverlay, WhatTheMachineStoreHoldsCannotBeDeleted) {
    const Key orvak = open("SOFTWARE\\Orvak", KEY_ALL_ACCESS);
    // Removing just the overlay's share would not make a name disappear: with "Shared" gone from
    // the overlay, the machine's 80 bytes would come back into view. Such a deletion is refused as
    // a whole, even though the handle has all rights.
    const std::pair<const char*, std::function<LONG()>> refused[] = {
        {"key only in the machine store",
         [] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\12"); }},
        {"key in both",
         [] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\alpha"); }},
        {"tree holding machine keys",
         [] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games"); }},
        {"value only in the machine store", [&] { return RegDeleteValueA(orvak, "MachineOnly"); }},
        {"value in both", [&] { return RegDeleteValueA(orvak, "Shared"); }},
    };
    for (const auto& [what, call] : refused) {
        EXPECT_EQ(ERROR_ACCESS_DENIED, call()) << what;
    }
    // The refused tree deletion took nothing of the overlay's either.
    EXPECT_EQ(3u, subKeyNames(open("SOFTWARE\\Orvak\\games")).size());
    EXPECT_EQ("short", valueOf(orvak, "Shared"));

    // What only the overlay holds goes as usual.
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\13"));
    EXPECT_EQ(ERROR_SUCCESS, RegDeleteValueA(orvak, "OverlayOnly"));
    EXPECT_EQ((Values{{"MachineOnly", std::string(50, 'm')}, {"shared", "short"}}),
              valuesOf(orvak));
}

// How a store's file is spoiled before it is selected.
struct BadStore {
    const char* label;
    // Gets the path, creates the file there and damages it, all before the test selects that file.
    void (*spoil)(const std::string& path);
    bool writable;
};

// Repeats a line of text until at least 4096 bytes are written, so the file is not rejected merely
// for being short. It lacks the header with which an SQLite database starts.
void writeText(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (int line = 0; out.tellp() < 4096; ++line) {
        out << "line " << line << ": this is not a database at all\n";
    }
}

// A store of several pages, its connection closed so that everything is in the main file.
void writeLargeStore(const std::string& path) {
    selectRegistry({path, true, ""});
    {
        Key key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key.out()));
        // The titles alone come to 200 times 300, or 60,000 bytes, so the data spreads over many
        // pages at SQLite's usual page size.
        for (int i = 0; i < 200; ++i) {
            Key game;
            const std::string name = "games\\" + std::to_string(i);
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(key, name.c_str(), game.out()));
            ASSERT_EQ(ERROR_SUCCESS, setValue(game, "title", REG_SZ, std::string(300, 't')));
        }
    }
    // Selecting another store lets go of this one. When its last connection closes, SQLite moves
    // the write-ahead log into the main file and deletes it. The check that "-wal" is gone matters
    // because pages left there could hide damage done to the main file.
    selectRegistry({path + ".other", false, ""});
    ASSERT_FALSE(std::filesystem::exists(path + "-wal"));
}

void truncateStore(const std::string& path) {
    writeLargeStore(path);
    // SQLite's page sizes are powers of two from 512 up, so 3000 bytes are never a whole number of
    // pages, and the header still describes the larger file.
    std::filesystem::resize_file(path, 3000);
}

// Overwrites the file from offset from to its end with bytes that mean nothing.
void scramble(const std::string& path, std::uintmax_t from) {
    const auto size = std::filesystem::file_size(path);
    // Opened for reading and writing together, since output mode alone would empty the file first.
    // The size stays the same, only the bytes change.
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(static_cast<std::streamoff>(from));
    for (auto at = from; at < size; ++at) {
        // Follows a fixed formula, so the damage is the same in every run: offset 100 gives 3700 %
        // 251 = 186.
        file.put(static_cast<char>(at * 37 % 251));
    }
}

// The schema goes: the damage shows when the store is opened.
void scrambleSchema(const std::string& path) {
    writeLargeStore(path);
    // The first 100 bytes are SQLite's file header and stay intact, so the file still passes for a
    // database. The schema's page content starts right behind it.
    scramble(path, 100);
}

// The schema stays whole, every other page goes: the damage shows only in the queries.
void scrambleData(const std::string& path) {
    writeLargeStore(path);
    const std::string header = fileContents(path).substr(0, 100);
    // The header gives the page size at offset 16 as two bytes, high byte first: 0x10 0x00 means
    // 4096. The casts keep a byte above 0x7f from turning negative. Scrambling from that offset
    // spares the first page, where the schema begins.
    const auto pageSize =
        static_cast<unsigned char>(header[16]) << 8 | static_cast<unsigned char>(header[17]);
    scramble(path, pageSize);
}

class RegistryBadStore : public RegistryTest, public ::testing::WithParamInterface<BadStore> {};

TEST_P(RegistryBadStore, CallsFailQuietly) {
    const BadStore& c = GetParam();
    const std::string bad = path("bad.db");
    ASSERT_NO_FATAL_FAILURE(c.spoil(bad));

    Key key;
    // Only defined here and run after the bad store is selected. The calls go through the root,
    // which needs no opening, so the damage has to be reported by the operation itself;
    // "games\150" leads deep into the data.
    const std::pair<const char*, std::function<LONG()>> reads[] = {
        {"open",
         [&] { return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE", 0, KEY_READ, key.out()); }},
        {"open a game",
         [&] {
             return RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\150", 0, KEY_READ,
                                  key.out());
         }},
        {"enumerate",
         [] {
             char name[256];
             return RegEnumKeyA(HKEY_LOCAL_MACHINE, 0, name, sizeof name);
         }},
        {"query info",
         [] {
             DWORD subKeys = 0;
             return RegQueryInfoKeyA(HKEY_LOCAL_MACHINE, nullptr, nullptr, nullptr, &subKeys,
                                     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
         }},
        {"query value",
         [] {
             DWORD size = 0;
             return RegQueryValueExA(HKEY_LOCAL_MACHINE, "v", nullptr, nullptr, nullptr, &size);
         }},
    };
    // A read-only store may refuse these for want of rights before it looks at the file.
    const std::pair<const char*, std::function<LONG()>> writes[] = {
        {"create", [&] { return RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\x", key.out()); }},
        {"delete key",
         [] { return RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak\\games\\1"); }},
        {"delete tree", [] { return RegDeleteTreeA(HKEY_LOCAL_MACHINE, "SOFTWARE"); }},
    };

    // Capturing starts before the selection, as opening the file could already print something.
    // Results are collected first and checked only after both captures have ended, because
    // GoogleTest's own failure messages go to stdout and would be swallowed.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    selectRegistry({bad, c.writable, ""});
    std::vector<std::pair<const char*, LONG>> readResults;
    for (const auto& [what, call] : reads) {
        readResults.emplace_back(what, call());
    }
    std::vector<std::pair<const char*, LONG>> writeResults;
    for (const auto& [what, call] : writes) {
        writeResults.emplace_back(what, call());
    }
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    for (const auto& [what, result] : readResults) {
        // Reads must all report the damage itself, whereas for writes any error will do.
        EXPECT_EQ(ERROR_BADDB, result) << what;
    }
    for (const auto& [what, result] : writeResults) {
        EXPECT_NE(ERROR_SUCCESS, result) << what;
    }
    // All the opening and creating calls shared this key, so null means that none of them handed
    // out a handle.
    EXPECT_EQ(nullptr, key.get());
    EXPECT_EQ("", out);
    EXPECT_EQ("", err);
}

// Each of the four kinds of damage is tried with a writable and a read-only selection, eight cases
// in all.
const BadStore kBadStores[] = {
    {"TextWritable", writeText, true},
    {"TextReadOnly", writeText, false},
    {"TruncatedWritable", truncateStore, true},
    {"TruncatedReadOnly", truncateStore, false},
    {"SchemaScrambledWritable", scrambleSchema, true},
    {"SchemaScrambledReadOnly", scrambleSchema, false},
    {"DataScrambledWritable", scrambleData, true},
    {"DataScrambledReadOnly", scrambleData, false},
};

INSTANTIATE_TEST_SUITE_P(Files, RegistryBadStore, ::testing::ValuesIn(kBadStores),
                         [](const auto& info) { return std::string(info.param.label); });

using RegistryLock = RegistryTest;

TEST_F(RegistryLock, ALockedStoreFailsWritesAfterTheBusyTimeout) {
    Key key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key.out()));
    ASSERT_EQ(ERROR_SUCCESS, setValue(key, "before", REG_SZ, "1"));

    // Another program in the middle of a change of its own.
    Sqlite other(store_);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first statement
    // that needs it.
    ASSERT_EQ(SQLITE_OK, other.exec("BEGIN IMMEDIATE"));
    // Has no WHERE clause, so it also changes "before", still uncommitted: reading "x" there later
    // would mean the reader saw unfinished work.
    ASSERT_EQ(SQLITE_OK, other.exec("UPDATE vals SET data='x'"));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ERROR_BUSY, setValue(key, "during", REG_SZ, "2"));
    // Only a lower bound: it proves that the write waited for the lock before giving up, and a
    // slow machine cannot break it. The steady clock is not affected by changes to the system
    // time.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    // Readers are not held up by a writer, and do not see its change before it commits.
    EXPECT_EQ("1", valueOf(key, "before"));

    ASSERT_EQ(SQLITE_OK, other.exec("ROLLBACK"));
    // The handle must be usable again as soon as the lock is gone, without being reopened. The
    // list that follows lacks "during", so the failed write was not stored late.
    EXPECT_EQ(ERROR_SUCCESS, setValue(key, "after", REG_SZ, "3"));
    EXPECT_EQ((Values{{"after", "3"}, {"before", "1"}}), valuesOf(key));
}

}  // namespace
}  // namespace registry_test
