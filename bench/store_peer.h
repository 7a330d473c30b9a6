// The raw-SQLite program beside the machine store ("std" in the ratio table): one connection to
// the peer's database of store_fixture.h, statements prepared once, each piece of work run the
// way the store runs it: a sequence of reads in one read transaction, a sequence of writes in one
// write transaction.
#ifndef FENWIX_BENCH_STORE_PEER_H
#define FENWIX_BENCH_STORE_PEER_H

#include "platform/Registry.h"
#include "store_fixture.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

// One value read by the peer: found, with its type and bytes.
struct PeerValue {
    bool found = false;
    std::int64_t type = 0;
    std::string data;

    bool isNumber() const { return found && type == REG_DWORD; }
    bool isText() const { return found && type == REG_SZ; }
    // The first four bytes, little endian, as the library reads a number.
    std::int32_t number() const;
    std::string text() const { return data.substr(0, data.find('\0')); }
};

// The value of one (path, name) that select (?1 path, ?2 name; columns type, data) finds.
PeerValue selectValue(sqlite3_stmt* select, const std::string& key, const char* name);

class Peer {
public:
    explicit Peer(const std::string& path);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Empty when the peer is ready.
    const std::string& error() const { return error_; }

    PeerValue read(const std::string& key, const char* name) {
        return selectValue(select_, key, name);
    }
    // The names of the keys directly below key.
    std::vector<std::string> subkeys(const std::string& key);
    // Every value of key, in name order, appended to values.
    void walk(const std::string& key, std::vector<StoredValue>* values);

    void beginRead() { run(beginRead_); }
    void beginWrite() { run(beginWrite_); }
    void commit() { run(commit_); }

    void write(const std::string& key, const char* name, platform::DWORD type,
               const std::string& data);
    void writeNumber(const std::string& key, const char* name, std::int32_t value) {
        write(key, name, REG_DWORD, dwordData(value));
    }
    void writeText(const std::string& key, const char* name, const std::string& text) {
        write(key, name, REG_SZ, textData(text));
    }
    void deleteTree(const std::string& key);

private:
    bool prepare(sqlite3_stmt** stmt, const char* sql);
    static void run(sqlite3_stmt* stmt);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* children_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* deleteTree_ = nullptr;
    sqlite3_stmt* walk_ = nullptr;
    sqlite3_stmt* beginRead_ = nullptr;
    sqlite3_stmt* beginWrite_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    std::string error_;
};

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

// The twelve settings, then every game record and every ad, in one read transaction.
void loadPeer(Peer& peer, PeerCatalogues* loaded);

// The path of game's record.
std::string gameKey(int game);
// game's six values, the values GameRegistryInfo::readFromRegistry reads, in one read
// transaction; false unless all six are there with their types. Runs on the peer's database and
// on the library's own store file alike: both keep their values in vals(path, name, type, data).
bool readPeerGame(Peer& peer, int game, PeerGame* record);

struct PeerEntry {
    std::string name;
    int score = 0;
    int level = 0;
};

// A top list as the peer holds it, with the library's ranking rule: a score must beat the last
// entry strictly and goes below the entries it ties with.
struct PeerList {
    bool ascending = false;
    std::vector<PeerEntry> entries;

    void add(const std::string& name, int score, int level);
};

// The list at kListKey, in one read transaction; false unless it is there whole.
bool readPeerList(Peer& peer, PeerList* list);
// The list's entries, order and size at kListKey, in one write transaction.
void writePeerList(Peer& peer, const PeerList& list);

}  // namespace bench

#endif
