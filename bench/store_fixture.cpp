/*
 * Builds the two databases that the benchmarks compare, from one list of values, inside a
 * temporary folder. The first call of Databases::get makes the folder, fills the library's store
 * through the registry calls and then the peer's file through plain SQLite; later calls return the
 * same object. A failure is kept in error_ instead of being thrown, so callers check error()
 * before they use the files. The folder goes when the static object is destroyed at exit.
 */
#include "store_fixture.h"

#include "platform/RegistryValues.h"

#include <sqlite3.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>

namespace bench {

// These strings are initialized from top to bottom, and the later ones are built from the earlier,
// so their order matters.
const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kGamesKey = kOrvak + "\\games";
const std::string kAdsKey = kOrvak + "\\ads";
// With game 12 and list 1 this is SOFTWARE\Orvak\games\12\toplists\1.
const std::string kListKey =
    kGamesKey + "\\" + std::to_string(kCheckedGame) + "\\toplists\\" + std::to_string(kListId);
const std::string kWalkKey = kOrvak + "\\walk";

// The synchronous setting belongs to a connection and is not kept in the file, so each connection
// to the peer's database has to run these again.
const char* const kPragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";

std::string dwordData(std::int32_t value) {
    // Going through the unsigned type gives negative numbers a defined bit pattern to shift; -1
    // becomes four ff bytes.
    const auto bits = static_cast<std::uint32_t>(value);
    std::string data;
    for (int i = 0; i < 4; ++i) {
        // Lowest byte first: 8080 is 0x1f90 and is stored as 90 1f 00 00. PeerValue::number reads
        // the same order back.
        data += static_cast<char>(bits >> (8 * i) & 0xff);
    }
    return data;
}

std::string textData(const std::string& text) {
    return text + '\0';
}

namespace {

// The name of value number i of the walked key; the numbers keep the names in order.
std::string walkName(int i) {
    char name[16];
    // The zero padding makes text order equal number order, as entry00009 sorts before entry00010.
    // Five digits are enough for indexes up to 99999.
    std::snprintf(name, sizeof name, "entry%05d", i);
    return name;
}

// The settings, the game records, the ads and the walked key, the same on both sides.
std::vector<StoredValue> storeContents() {
    // No key and name pair may occur twice in this list: fillPeer uses a plain INSERT, which fails
    // on a repeated primary key.
    std::vector<StoredValue> values = {
        {kOrvak, "addir", REG_SZ, textData("/var/games/orvak/ads")},
        {kOrvak, "updatehost", REG_SZ, textData("updates.orvak.example")},
        {kOrvak, "updateport", REG_DWORD, dwordData(8080)},
        {kOrvak, "adminseconds", REG_DWORD, dwordData(3)},
        {kOrvak, "addownloadseconds", REG_DWORD, dwordData(10)},
        {kOrvak, "adwidth", REG_DWORD, dwordData(560)},
        {kOrvak, "adheight", REG_DWORD, dwordData(345)},
        {kOrvak, "adinterval", REG_DWORD, dwordData(5)},
        {kOrvak, "refid", REG_DWORD, dwordData(4711)},
        {kOrvak, "updateservlet", REG_SZ, textData("/servlet/update")},
        {kOrvak, "updateurl", REG_SZ, textData("http://updates.orvak.example/")},
        {kOrvak, "debugurl", REG_SZ, textData("http://updates.orvak.example/debug")},
    };
    // Game 12, for example, gets gamesetid 12 % 7 + 1 = 6, skinnedgameid 1012 and version
    // "1.4.12".
    for (int id = 1; id <= kGames; ++id) {
        const std::string key = kGamesKey + "\\" + std::to_string(id);
        values.push_back({key, "gamesetid", REG_DWORD, dwordData(id % 7 + 1)});
        values.push_back({key, "skinnedgameid", REG_DWORD, dwordData(id + 1000)});
        values.push_back({key, "checkdays", REG_DWORD, dwordData(7)});
        values.push_back({key, "lastcheckdate", REG_DWORD, dwordData(1700000000 + id)});
        values.push_back({key, "version", REG_SZ, textData("1.4." + std::to_string(id))});
        values.push_back(
            {key, "installdir", REG_SZ, textData("/opt/orvak/game" + std::to_string(id))});
    }
    // Each ad names two game ids in one text: ad 60 gets "60 11", from 60 % 50 + 1 = 11.
    for (int id = 1; id <= kAds; ++id) {
        const std::string key = kAdsKey + "\\" + std::to_string(id);
        values.push_back({key, "filenameurl", REG_SZ,
                          textData("http://ads.orvak.example/ad" + std::to_string(id) + ".zip")});
        values.push_back({key, "gameids", REG_SZ,
                          textData(std::to_string(id) + " " + std::to_string(id % 50 + 1))});
    }
    for (int i = 0; i < kWalkValues; ++i) {
        // Numbers and texts alternate, so a walk meets both types and data of different lengths.
        values.push_back(i % 2 == 0 ? StoredValue{kWalkKey, walkName(i), REG_DWORD, dwordData(i)}
                                    : StoredValue{kWalkKey, walkName(i), REG_SZ,
                                                  textData("player" + std::to_string(i))});
    }
    return values;
}

}  // namespace

Databases& Databases::get() {
    // Built on the first call rather than at program start, by which time the key strings above
    // are initialized.
    static Databases databases;
    return databases;
}

Databases::Databases() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "fenwix-store-bench-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real folder name
    // afterwards. On failure dir stays empty, and the destructor then removes nothing.
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a temporary folder";
        return;
    }
    files_.dir = pattern;
    const std::vector<StoredValue> contents = storeContents();
    fillStore(contents);
    // Skipped after a failed fillStore, so the first error is the one reported.
    if (error_.empty()) {
        fillPeer(contents);
    }
}

Databases::~Databases() {
    // A read-only store without a file: the library lets go of the benchmark's store.
    platform::selectRegistry({files_.dir + "/none.db", false, ""});
    if (!files_.dir.empty()) {
        std::error_code ignored;
        // The error_code form reports a failed removal through its argument instead of throwing a
        // filesystem_error out of the destructor.
        std::filesystem::remove_all(files_.dir, ignored);
    }
}

void Databases::fillStore(const std::vector<StoredValue>& contents) {
    platform::selectRegistry(files_.storeLayout());
    // One transaction spans the whole loop, so the roughly 41,600 values are committed together
    // rather than one by one.
    platform::RegistryTransaction transaction;
    for (const StoredValue& value : contents) {
        platform::KeyHandle key;
        if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, value.key.c_str(), key.out()) !=
                ERROR_SUCCESS ||
            platform::RegSetValueExA(key.get(), value.name.c_str(), 0, value.type,
                                     reinterpret_cast<const platform::BYTE*>(value.data.data()),
                                     static_cast<platform::DWORD>(value.data.size())) !=
                ERROR_SUCCESS) {
            error_ = "cannot fill the store";
            return;
        }
    }
    if (transaction.commit() != ERROR_SUCCESS) {
        error_ = "cannot commit the store";
    }
}

void Databases::fillPeer(const std::vector<StoredValue>& contents) {
    sqlite3* db = nullptr;
    sqlite3_stmt* insert = nullptr;
    // The steps run in order and stop at the first failure. The table has to exist before the
    // INSERT can be prepared, and the BEGIN after it keeps each row from being a synchronous
    // commit of its own.
    const bool made = sqlite3_open(files_.peerPath().c_str(), &db) == SQLITE_OK &&
                      sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_exec(db,
                                   "CREATE TABLE vals(path TEXT NOT NULL, name TEXT NOT NULL,"
                                   " type INTEGER NOT NULL, data BLOB NOT NULL,"
                                   " PRIMARY KEY(path, name)) WITHOUT ROWID;"
                                   "BEGIN;",
                                   nullptr, nullptr, nullptr) == SQLITE_OK &&
                      sqlite3_prepare_v2(db, "INSERT INTO vals VALUES(?1, ?2, ?3, ?4)", -1, &insert,
                                         nullptr) == SQLITE_OK;
    bool filled = made;
    for (const StoredValue& value : contents) {
        if (!filled) {
            break;
        }
        sqlite3_bind_text(insert, 1, value.key.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 3, value.type);
        sqlite3_bind_blob(insert, 4, value.data.data(), static_cast<int>(value.data.size()),
                          SQLITE_TRANSIENT);
        // The reset is needed before the statement can take the next row's values.
        filled = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
    }
    // Finalized before the close, because sqlite3_close refuses a connection that still has
    // statements. If preparation failed the pointer is null, which SQLite accepts.
    sqlite3_finalize(insert);
    // A failed fill skips the COMMIT, and closing the connection then rolls the open transaction
    // back.
    if (!filled || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        error_ = std::string("cannot fill the peer database: ") + sqlite3_errmsg(db);
    }
    sqlite3_close(db);
}

}  // namespace bench
