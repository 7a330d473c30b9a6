// The machine store beside raw SQLite doing the same reads and writes: what the Win32-shaped
// layer (handles, key rows, one transaction per call, case-insensitive names) costs the three
// things games do with it most. The peer ("std" in the ratio table) keeps one connection to a
// database of the plainest shape, vals(path, name, type, data), exact-case and keyed by
// (path, name), with prepared statements. Both databases are files in one temporary folder
// with the same journal settings, so the disk costs the same to each. A fourth piece of work,
// the walk of a key with many values, shows that a walk costs one read of the key, not one per
// value.
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "fenwix.h"
#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using platform::DWORD;

constexpr int kGames = 200;
constexpr int kAds = 200;
constexpr int kCheckedGame = 12;
constexpr int kListGame = 12;
constexpr int kListId = 1;
constexpr int kListEntries = 100;
constexpr int kSecondsPerDay = 86400;
constexpr int kWalkValues = 40000;

const std::string kOrvak = "SOFTWARE\\Orvak";
const std::string kGamesKey = kOrvak + "\\games";
const std::string kAdsKey = kOrvak + "\\ads";
const std::string kListKey =
    kGamesKey + "\\" + std::to_string(kListGame) + "\\toplists\\" + std::to_string(kListId);
const std::string kWalkKey = kOrvak + "\\walk";

std::string dwordData(std::int32_t value) {
    const auto bits = static_cast<std::uint32_t>(value);
    std::string data;
    for (int i = 0; i < 4; ++i) {
        data += static_cast<char>(bits >> (8 * i) & 0xff);
    }
    return data;
}

std::string textData(const std::string& text) {
    return text + '\0';
}

struct StoredValue {
    std::string key;
    std::string name;
    DWORD type;
    std::string data;
};

// The name of value number i of the walked key; the numbers keep the names in order.
std::string walkName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "entry%05d", i);
    return name;
}

// The settings, the game records, the ads and the walked key, the same on both sides.
std::vector<StoredValue> storeContents() {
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
    for (int id = 1; id <= kAds; ++id) {
        const std::string key = kAdsKey + "\\" + std::to_string(id);
        values.push_back({key, "filenameurl", REG_SZ,
                          textData("http://ads.orvak.example/ad" + std::to_string(id) + ".zip")});
        values.push_back({key, "gameids", REG_SZ,
                          textData(std::to_string(id) + " " + std::to_string(id % 50 + 1))});
    }
    for (int i = 0; i < kWalkValues; ++i) {
        values.push_back(i % 2 == 0 ? StoredValue{kWalkKey, walkName(i), REG_DWORD, dwordData(i)}
                                    : StoredValue{kWalkKey, walkName(i), REG_SZ,
                                                  textData("player" + std::to_string(i))});
    }
    return values;
}

// The journal settings both sides run with: those of a store that players read without the
// right to write it.
const char* const kPragmas = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;";

// The folder with both databases, filled once for the whole run and removed at its end.
class Databases {
public:
    static Databases& get() {
        static Databases databases;
        return databases;
    }

    // Empty when both databases were made.
    const std::string& error() const { return error_; }
    platform::RegistryLayout storeLayout() const { return {dir_ + "/registry.db", true, ""}; }
    std::string peerPath() const { return dir_ + "/peer.db"; }

private:
    Databases() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fenwix-store-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = "cannot make a temporary folder";
            return;
        }
        dir_ = pattern;
        const std::vector<StoredValue> contents = storeContents();
        fillStore(contents);
        if (error_.empty()) {
            fillPeer(contents);
        }
    }

    ~Databases() {
        // A read-only store without a file: the library lets go of the benchmark's store.
        platform::selectRegistry({dir_ + "/none.db", false, ""});
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    void fillStore(const std::vector<StoredValue>& contents) {
        platform::selectRegistry(storeLayout());
        platform::RegistryTransaction transaction;
        for (const StoredValue& value : contents) {
            platform::KeyHandle key;
            if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, value.key.c_str(), key.out()) !=
                    ERROR_SUCCESS ||
                platform::RegSetValueExA(key.get(), value.name.c_str(), 0, value.type,
                                         reinterpret_cast<const platform::BYTE*>(value.data.data()),
                                         static_cast<DWORD>(value.data.size())) != ERROR_SUCCESS) {
                error_ = "cannot fill the store";
                return;
            }
        }
        if (transaction.commit() != ERROR_SUCCESS) {
            error_ = "cannot commit the store";
        }
    }

    void fillPeer(const std::vector<StoredValue>& contents) {
        sqlite3* db = nullptr;
        sqlite3_stmt* insert = nullptr;
        const bool made = sqlite3_open(peerPath().c_str(), &db) == SQLITE_OK &&
                          sqlite3_exec(db, kPragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
                          sqlite3_exec(db,
                                       "CREATE TABLE vals(path TEXT NOT NULL, name TEXT NOT NULL,"
                                       " type INTEGER NOT NULL, data BLOB NOT NULL,"
                                       " PRIMARY KEY(path, name)) WITHOUT ROWID;"
                                       "BEGIN;",
                                       nullptr, nullptr, nullptr) == SQLITE_OK &&
                          sqlite3_prepare_v2(db, "INSERT INTO vals VALUES(?1, ?2, ?3, ?4)", -1,
                                             &insert, nullptr) == SQLITE_OK;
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
            filled = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
        }
        sqlite3_finalize(insert);
        if (!filled || sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            error_ = std::string("cannot fill the peer database: ") + sqlite3_errmsg(db);
        }
        sqlite3_close(db);
    }

    std::string dir_;
    std::string error_;
};

// Opens the benchmark's store for the library, or says why the benchmark cannot run.
bool useStore(benchmark::State& state) {
    const Databases& databases = Databases::get();
    if (!databases.error().empty()) {
        state.SkipWithError(databases.error().c_str());
        return false;
    }
    platform::selectRegistry(databases.storeLayout());
    return true;
}

// One value read by the peer: found, with its type and bytes.
struct PeerValue {
    bool found = false;
    std::int64_t type = 0;
    std::string data;

    bool isNumber() const { return found && type == REG_DWORD; }
    bool isText() const { return found && type == REG_SZ; }
    // The first four bytes, little endian, as the library reads a number.
    std::int32_t number() const {
        std::uint32_t bits = 0;
        for (std::size_t i = std::min<std::size_t>(data.size(), 4); i > 0; --i) {
            bits = bits << 8 | static_cast<unsigned char>(data[i - 1]);
        }
        return static_cast<std::int32_t>(bits);
    }
    std::string text() const { return data.substr(0, data.find('\0')); }
};

// The raw-SQLite program: one connection, statements prepared once.
class Peer {
public:
    Peer() {
        const Databases& databases = Databases::get();
        error_ = databases.error();
        if (!error_.empty()) {
            return;
        }
        const bool ready =
            sqlite3_open(databases.peerPath().c_str(), &db_) == SQLITE_OK &&
            sqlite3_busy_timeout(db_, 5000) == SQLITE_OK &&
            sqlite3_exec(db_, kPragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
            prepare(&select_, "SELECT type, data FROM vals WHERE path=?1 AND name=?2") &&
            prepare(&children_, "SELECT DISTINCT path FROM vals WHERE path>?1 AND path<?2") &&
            prepare(&upsert_, "INSERT OR REPLACE INTO vals VALUES(?1, ?2, ?3, ?4)") &&
            prepare(&deleteTree_, "DELETE FROM vals WHERE path=?1 OR (path>?2 AND path<?3)") &&
            prepare(&walk_, "SELECT name, type, data FROM vals WHERE path=?1 ORDER BY name") &&
            prepare(&begin_, "BEGIN IMMEDIATE") && prepare(&commit_, "COMMIT");
        if (!ready) {
            error_ = std::string("peer: ") + sqlite3_errmsg(db_);
        }
    }
    ~Peer() {
        for (sqlite3_stmt* stmt :
             {select_, children_, upsert_, deleteTree_, walk_, begin_, commit_}) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // False (the benchmark skipped) when the peer could not be set up.
    bool ready(benchmark::State& state) const {
        if (!error_.empty()) {
            state.SkipWithError(error_.c_str());
        }
        return error_.empty();
    }

    PeerValue read(const std::string& key, const char* name) {
        PeerValue value;
        sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(select_, 2, name, -1, SQLITE_STATIC);
        if (sqlite3_step(select_) == SQLITE_ROW) {
            value.found = true;
            value.type = sqlite3_column_int64(select_, 0);
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select_, 1));
            value.data.assign(bytes == nullptr ? "" : bytes,
                              static_cast<std::size_t>(sqlite3_column_bytes(select_, 1)));
        }
        sqlite3_reset(select_);
        return value;
    }

    // The names of the keys directly below key.
    std::vector<std::string> subkeys(const std::string& key) {
        const std::string low = key + "\\";
        const std::string high = key + "]";
        sqlite3_bind_text(children_, 1, low.data(), static_cast<int>(low.size()), SQLITE_STATIC);
        sqlite3_bind_text(children_, 2, high.data(), static_cast<int>(high.size()), SQLITE_STATIC);
        std::vector<std::string> names;
        while (sqlite3_step(children_) == SQLITE_ROW) {
            const std::string path =
                reinterpret_cast<const char*>(sqlite3_column_text(children_, 0));
            const std::string name = path.substr(low.size());
            if (name.find('\\') == std::string::npos) {
                names.push_back(name);
            }
        }
        sqlite3_reset(children_);
        return names;
    }

    // Every value of key, in name order, appended to values.
    void walk(const std::string& key, std::vector<StoredValue>* values) {
        sqlite3_bind_text(walk_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        while (sqlite3_step(walk_) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(walk_, 0));
            const auto* bytes = static_cast<const char*>(sqlite3_column_blob(walk_, 2));
            values->push_back(
                {key, name, static_cast<DWORD>(sqlite3_column_int64(walk_, 1)),
                 std::string(bytes == nullptr ? "" : bytes,
                             static_cast<std::size_t>(sqlite3_column_bytes(walk_, 2)))});
        }
        sqlite3_reset(walk_);
    }

    void begin() { run(begin_); }
    void commit() { run(commit_); }

    void write(const std::string& key, const char* name, DWORD type, const std::string& data) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(upsert_, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_int64(upsert_, 3, type);
        sqlite3_bind_blob(upsert_, 4, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
        run(upsert_);
    }
    void writeNumber(const std::string& key, const char* name, std::int32_t value) {
        write(key, name, REG_DWORD, dwordData(value));
    }
    void writeText(const std::string& key, const char* name, const std::string& text) {
        write(key, name, REG_SZ, textData(text));
    }

    void deleteTree(const std::string& key) {
        const std::string low = key + "\\";
        const std::string high = key + "]";
        sqlite3_bind_text(deleteTree_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(deleteTree_, 2, low.data(), static_cast<int>(low.size()), SQLITE_STATIC);
        sqlite3_bind_text(deleteTree_, 3, high.data(), static_cast<int>(high.size()),
                          SQLITE_STATIC);
        run(deleteTree_);
    }

private:
    bool prepare(sqlite3_stmt** stmt, const char* sql) {
        return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK;
    }
    static void run(sqlite3_stmt* stmt) {
        sqlite3_step(stmt);
        sqlite3_reset(stmt);
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* children_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteTree_ = nullptr;
    sqlite3_stmt* walk_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::string error_;
};

// --- load_settings: the twelve settings, then every game record and every ad. ---

struct PeerSettings {
    std::string adDir, updateHost, updateServlet, updateUrl, debugUrl;
    int updatePort = 80, adMinSeconds = 3, adDownloadSeconds = 10, adWidth = 560, adHeight = 345,
        adInterval = 5, refId = 0;
};

struct PeerGame {
    int gameSetId = 0, skinnedGameId = 0, checkDays = 7, lastCheckDate = 0;
    std::string version, installDir;
};

struct PeerAd {
    int id = 0;
    std::string filenameUrl, gameIds;
};

struct PeerCatalogues {
    PeerSettings settings;
    std::unordered_map<std::string, PeerGame> games;
    std::unordered_map<std::string, PeerAd> ads;
};

void readText(Peer& peer, const std::string& key, const char* name, std::string* into) {
    const PeerValue value = peer.read(key, name);
    if (value.isText()) {
        *into = value.text();
    }
}

void readNumber(Peer& peer, const std::string& key, const char* name, int* into) {
    const PeerValue value = peer.read(key, name);
    if (value.isNumber()) {
        *into = value.number();
    }
}

void loadPeer(Peer& peer, PeerCatalogues* loaded) {
    PeerSettings& s = loaded->settings;
    readText(peer, kOrvak, "addir", &s.adDir);
    readText(peer, kOrvak, "updatehost", &s.updateHost);
    readNumber(peer, kOrvak, "updateport", &s.updatePort);
    readNumber(peer, kOrvak, "adminseconds", &s.adMinSeconds);
    readNumber(peer, kOrvak, "addownloadseconds", &s.adDownloadSeconds);
    readNumber(peer, kOrvak, "adwidth", &s.adWidth);
    readNumber(peer, kOrvak, "adheight", &s.adHeight);
    readNumber(peer, kOrvak, "adinterval", &s.adInterval);
    readNumber(peer, kOrvak, "refid", &s.refId);
    readText(peer, kOrvak, "updateservlet", &s.updateServlet);
    readText(peer, kOrvak, "updateurl", &s.updateUrl);
    readText(peer, kOrvak, "debugurl", &s.debugUrl);

    for (const std::string& name : peer.subkeys(kGamesKey)) {
        if (std::atoi(name.c_str()) <= 0) {
            continue;
        }
        const std::string key = kGamesKey + "\\" + name;
        const PeerValue values[] = {
            peer.read(key, "gamesetid"), peer.read(key, "skinnedgameid"),
            peer.read(key, "checkdays"), peer.read(key, "lastcheckdate"),
            peer.read(key, "version"),   peer.read(key, "installdir"),
        };
        if (values[0].isNumber() && values[1].isNumber() && values[2].isNumber() &&
            values[3].isNumber() && values[4].isText() && values[5].isText()) {
            loaded->games[name] = {values[0].number(), values[1].number(), values[2].number(),
                                   values[3].number(), values[4].text(),   values[5].text()};
        }
    }
    for (const std::string& name : peer.subkeys(kAdsKey)) {
        const int id = std::atoi(name.c_str());
        if (id <= 0) {
            continue;
        }
        const std::string key = kAdsKey + "\\" + name;
        const PeerValue url = peer.read(key, "filenameurl");
        const PeerValue gameIds = peer.read(key, "gameids");
        if (url.isText() && gameIds.isText()) {
            loaded->ads[name] = {id, url.text(), gameIds.text()};
        }
    }
}

// Every benchmark runs its round once before timing, so that neither side pays for opening its
// connection, preparing statements or reading pages from disk in the first timed round.

// Both sides start each round with empty catalogues, emptied inside the timing alike.
void loadSettingsFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const auto round = [] {
        ads::gameRecords().clear();
        ads::adRecords().clear();
        ads::loadSettings();
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (ads::gameRecords().size() != kGames || ads::adRecords().size() != kAds) {
        state.SkipWithError("the catalogues did not load whole");
    }
}
BENCHMARK(loadSettingsFenwix)->Name("store/load_settings/fenwix")->Unit(benchmark::kMicrosecond);

void loadSettingsPeer(benchmark::State& state) {
    Peer peer;
    if (!peer.ready(state)) {
        return;
    }
    PeerCatalogues loaded;
    const auto round = [&] {
        loaded.games.clear();
        loaded.ads.clear();
        loadPeer(peer, &loaded);
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (loaded.games.size() != kGames || loaded.ads.size() != kAds) {
        state.SkipWithError("the catalogues did not load whole");
    }
}
BENCHMARK(loadSettingsPeer)->Name("store/load_settings/std")->Unit(benchmark::kMicrosecond);

// --- need_to_check: one record read, then all six values written. ---

void needToCheckFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const auto round = [] {
        orvak::fenwix::GameRegistryInfo info(kCheckedGame);
        benchmark::DoNotOptimize(info.needToCheckForUpdates());
    };
    round();
    for (auto _ : state) {
        round();
    }
}
BENCHMARK(needToCheckFenwix)->Name("store/need_to_check/fenwix")->Unit(benchmark::kMicrosecond);

void needToCheckPeer(benchmark::State& state) {
    Peer peer;
    if (!peer.ready(state)) {
        return;
    }
    const std::string key = kGamesKey + "\\" + std::to_string(kCheckedGame);
    const auto round = [&] {
        PeerGame game;
        readNumber(peer, key, "gamesetid", &game.gameSetId);
        readNumber(peer, key, "skinnedgameid", &game.skinnedGameId);
        readText(peer, key, "version", &game.version);
        readNumber(peer, key, "checkdays", &game.checkDays);
        readNumber(peer, key, "lastcheckdate", &game.lastCheckDate);
        readText(peer, key, "installdir", &game.installDir);

        const int now = static_cast<int>(std::time(nullptr));
        const int elapsed = static_cast<int>(static_cast<unsigned>(now) -
                                             static_cast<unsigned>(game.lastCheckDate));
        const bool due =
            elapsed > 0 && (game.checkDays == 0 || elapsed / kSecondsPerDay > game.checkDays);
        benchmark::DoNotOptimize(due);

        peer.begin();
        peer.writeNumber(key, "gamesetid", game.gameSetId);
        peer.writeNumber(key, "skinnedgameid", game.skinnedGameId);
        peer.writeNumber(key, "checkdays", game.checkDays);
        peer.writeNumber(key, "lastcheckdate", now);
        peer.writeText(key, "version", game.version);
        peer.writeText(key, "installdir", game.installDir);
        peer.commit();
    };
    round();
    for (auto _ : state) {
        round();
    }
}
BENCHMARK(needToCheckPeer)->Name("store/need_to_check/std")->Unit(benchmark::kMicrosecond);

// --- toplist_100: a new 100-entry list filled, written, and read back by a second list. ---

// The same names and scores on both sides; scores in no order, so entries move as they go in.
struct ListInput {
    ListInput() {
        for (int i = 0; i < kListEntries; ++i) {
            names.push_back("player" + std::to_string(i));
            scores.push_back((i * 7919) % 10007);
        }
    }
    std::vector<std::string> names;
    std::vector<int> scores;
};

void topListFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const ListInput input;
    int readBack = 0;
    const auto round = [&] {
        orvak::fenwix::TopList list(kListGame, kListId);
        list.create(kListEntries, false);
        for (int i = 0; i < kListEntries; ++i) {
            list.addScore(input.names[i], input.scores[i], i % 10);
        }
        list.writeToRegistry();
        orvak::fenwix::TopList stored(kListGame, kListId);
        readBack = stored.size();
    };
    platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kListKey.c_str());
    round();
    for (auto _ : state) {
        state.PauseTiming();
        platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kListKey.c_str());
        state.ResumeTiming();
        round();
    }
    if (readBack != kListEntries) {
        state.SkipWithError("the list did not read back whole");
    }
}
BENCHMARK(topListFenwix)->Name("store/toplist_100/fenwix")->Unit(benchmark::kMicrosecond);

struct PeerEntry {
    std::string name;
    int score = 0;
    int level = 0;
};

// The list as the peer holds it, with the library's ranking rule: a score must beat the last
// entry strictly and goes below the entries it ties with.
struct PeerList {
    bool ascending = false;
    std::vector<PeerEntry> entries;

    void add(const std::string& name, int score, int level) {
        const auto beats = [this](int a, int b) { return ascending ? a < b : a > b; };
        auto place = entries.begin();
        while (place != entries.end() && !beats(score, place->score)) {
            ++place;
        }
        if (place != entries.end()) {
            entries.insert(place, {name, score, level});
            entries.pop_back();
        }
    }
};

bool readPeerList(Peer& peer, PeerList* list) {
    const PeerValue asc = peer.read(kListKey, "asc");
    const PeerValue size = peer.read(kListKey, "size");
    if (!asc.isNumber() || !size.isNumber() || size.number() < 0) {
        return false;
    }
    list->ascending = asc.number() == 1;
    list->entries.assign(size.number(), PeerEntry());
    bool whole = true;
    for (int i = 0; i < size.number(); ++i) {
        const std::string key = kListKey + "\\" + std::to_string(i + 1);
        PeerEntry& entry = list->entries[i];
        const PeerValue name = peer.read(key, "name");
        const PeerValue score = peer.read(key, "score");
        const PeerValue level = peer.read(key, "level");
        whole = whole && name.isText() && score.isNumber() && level.isNumber();
        entry = {name.text(), score.number(), level.number()};
    }
    return whole;
}

void topListPeer(benchmark::State& state) {
    Peer peer;
    if (!peer.ready(state)) {
        return;
    }
    const ListInput input;
    std::size_t readBack = 0;
    const auto round = [&] {
        PeerList list;
        readPeerList(peer, &list);
        list.ascending = false;
        list.entries.assign(kListEntries, PeerEntry());
        for (int i = 0; i < kListEntries; ++i) {
            list.add(input.names[i], input.scores[i], i % 10);
        }
        for (int i = 0; i < kListEntries; ++i) {
            const std::string key = kListKey + "\\" + std::to_string(i + 1);
            peer.begin();
            peer.writeText(key, "name", list.entries[i].name);
            peer.writeNumber(key, "score", list.entries[i].score);
            peer.writeNumber(key, "level", list.entries[i].level);
            peer.commit();
        }
        peer.begin();
        peer.writeNumber(kListKey, "asc", list.ascending ? 1 : 0);
        peer.writeNumber(kListKey, "size", kListEntries);
        peer.commit();
        PeerList stored;
        readPeerList(peer, &stored);
        readBack = stored.entries.size();
    };
    peer.deleteTree(kListKey);
    round();
    for (auto _ : state) {
        state.PauseTiming();
        peer.deleteTree(kListKey);
        state.ResumeTiming();
        round();
    }
    if (readBack != kListEntries) {
        state.SkipWithError("the list did not read back whole");
    }
}
BENCHMARK(topListPeer)->Name("store/toplist_100/std")->Unit(benchmark::kMicrosecond);

// --- walk_40000: every value of a key with 40,000 values, names, types and bytes. ---

// The library's side walks as a caller of the Win32 calls does: one handle, one index after
// the other until there are no more, each value copied out of fixed buffers.
void walkFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    std::vector<StoredValue> walked;
    const auto round = [&] {
        walked.clear();
        platform::KeyHandle key;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWalkKey.c_str(), 0, KEY_READ, key.out()) !=
            ERROR_SUCCESS) {
            return;
        }
        char name[256];
        platform::BYTE data[256];
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = sizeof name;
            DWORD dataLength = sizeof data;
            DWORD type = 0;
            if (platform::RegEnumValueA(key.get(), index, name, &nameLength, nullptr, &type, data,
                                        &dataLength) != ERROR_SUCCESS) {
                break;
            }
            walked.push_back({kWalkKey, std::string(name, nameLength), type,
                              std::string(reinterpret_cast<const char*>(data), dataLength)});
        }
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (walked.size() != kWalkValues) {
        state.SkipWithError("the walk did not see every value");
    }
}
BENCHMARK(walkFenwix)->Name("store/walk_40000/fenwix")->Unit(benchmark::kMillisecond);

void walkPeer(benchmark::State& state) {
    Peer peer;
    if (!peer.ready(state)) {
        return;
    }
    std::vector<StoredValue> walked;
    const auto round = [&] {
        walked.clear();
        peer.walk(kWalkKey, &walked);
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (walked.size() != kWalkValues) {
        state.SkipWithError("the walk did not see every value");
    }
}
BENCHMARK(walkPeer)->Name("store/walk_40000/std")->Unit(benchmark::kMillisecond);

}  // namespace
