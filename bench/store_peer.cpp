/*
 * Does the store's work directly on SQLite, as the yardstick the library is measured against. A
 * Peer prepares its statements once and reuses them, so a timed round pays for binding and
 * stepping but not for compiling SQL. The functions below it put reads and writes together into
 * game records, catalogues and top lists, each inside a single transaction. Transactions do not
 * nest in SQLite, so helpers that run within one, such as readGameValues, open none themselves.
 */
#include "store_peer.h"

#include <algorithm>
#include <cstdlib>

namespace bench {

std::int32_t PeerValue::number() const {
    std::uint32_t bits = 0;
    // Starts at the highest byte and shifts down to the lowest: 90 1f 00 00 becomes 0x1f and then
    // 0x1f90, which is 8080. Data shorter than four bytes reads as if its high bytes were zero,
    // and empty data gives 0.
    for (std::size_t i = std::min<std::size_t>(data.size(), 4); i > 0; --i) {
        // The cast to unsigned char stops a byte of 0x80 or more from being sign-extended over the
        // bits already gathered.
        bits = bits << 8 | static_cast<unsigned char>(data[i - 1]);
    }
    return static_cast<std::int32_t>(bits);
}

PeerValue selectValue(sqlite3_stmt* select, const std::string& key, const char* name) {
    PeerValue value;
    // SQLITE_STATIC makes no copy, so key and name have to outlive the step; here both last until
    // the call returns.
    sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(select, 2, name, -1, SQLITE_STATIC);
    if (sqlite3_step(select) == SQLITE_ROW) {
        value.found = true;
        value.type = sqlite3_column_int64(select, 0);
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(select, 1));
        // SQLite returns a null pointer for a blob of zero length. The bytes are copied now
        // because the reset below ends the life of the column pointers.
        value.data.assign(bytes == nullptr ? "" : bytes,
                          static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
    }
    sqlite3_reset(select);
    return value;
}

Peer::Peer(const std::string& path) {
    // The chain stops at the first failure, whose message goes to error_. Preparing needs the vals
    // table to exist, so a path without a filled database ends in an error here. BEGIN IMMEDIATE
    // takes the write lock at the start of a transaction, where plain BEGIN waits for the first
    // statement to take a lock.
    const bool ready =
        sqlite3_open(path.c_str(), &db_) == SQLITE_OK &&
        sqlite3_busy_timeout(db_, 5000) == SQLITE_OK &&
        sqlite3_exec(db_, kPragmas, nullptr, nullptr, nullptr) == SQLITE_OK &&
        prepare(&select_, "SELECT type, data FROM vals WHERE path=?1 AND name=?2") &&
        prepare(&children_, "SELECT DISTINCT path FROM vals WHERE path>?1 AND path<?2") &&
        prepare(&upsert_,
                "INSERT INTO vals VALUES(?1, ?2, ?3, ?4) ON CONFLICT(path, name)"
                " DO UPDATE SET type=excluded.type, data=excluded.data") &&
        prepare(&deleteTree_, "DELETE FROM vals WHERE path=?1 OR (path>?2 AND path<?3)") &&
        prepare(&walk_, "SELECT name, type, data FROM vals WHERE path=?1 ORDER BY name") &&
        prepare(&beginRead_, "BEGIN") && prepare(&beginWrite_, "BEGIN IMMEDIATE") &&
        prepare(&commit_, "COMMIT");
    if (!ready) {
        error_ = std::string("peer: ") + sqlite3_errmsg(db_);
    }
}

Peer::~Peer() {
    // The statements go first, since sqlite3_close fails while one of them is still open.
    for (sqlite3_stmt* stmt :
         {select_, children_, upsert_, deleteTree_, walk_, beginRead_, beginWrite_, commit_}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

// Finds child keys by a range over paths, as there is no table of keys. "]" is the character right
// after the backslash, so the range holds just the paths that begin with the key and a backslash.
// A key appears only if it has values of its own.
std::vector<std::string> Peer::subkeys(const std::string& key) {
    const std::string low = key + "\\";
    const std::string high = key + "]";
    sqlite3_bind_text(children_, 1, low.data(), static_cast<int>(low.size()), SQLITE_STATIC);
    sqlite3_bind_text(children_, 2, high.data(), static_cast<int>(high.size()), SQLITE_STATIC);
    std::vector<std::string> names;
    while (sqlite3_step(children_) == SQLITE_ROW) {
        const std::string path = reinterpret_cast<const char*>(sqlite3_column_text(children_, 0));
        const std::string name = path.substr(low.size());
        // Drops deeper descendants: below games, "12" is kept and "12\toplists\1" is not.
        if (name.find('\\') == std::string::npos) {
            names.push_back(name);
        }
    }
    sqlite3_reset(children_);
    return names;
}

// Appends to values without clearing it, so a caller that repeats the walk empties the list first.
// The rows are stored by path and name, so the ORDER BY can follow the primary key.
void Peer::walk(const std::string& key, std::vector<StoredValue>* values) {
    sqlite3_bind_text(walk_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    while (sqlite3_step(walk_) == SQLITE_ROW) {
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(walk_, 0));
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(walk_, 2));
        values->push_back({key, name, static_cast<platform::DWORD>(sqlite3_column_int64(walk_, 1)),
                           std::string(bytes == nullptr ? "" : bytes,
                                       static_cast<std::size_t>(sqlite3_column_bytes(walk_, 2)))});
    }
    sqlite3_reset(walk_);
}

// Inserts the value, or replaces type and data where the path and name exist already. Outside
// beginWrite and commit, each call would be a transaction of its own.
void Peer::write(const std::string& key, const char* name, platform::DWORD type,
                 const std::string& data) {
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_int64(upsert_, 3, type);
    sqlite3_bind_blob(upsert_, 4, data.data(), static_cast<int>(data.size()), SQLITE_STATIC);
    run(upsert_);
}

// Removes the key's own values and, by the same range as in subkeys, those of its descendants. The
// backslash in the lower bound protects siblings: deleting toplists\1 leaves toplists\10 alone.
void Peer::deleteTree(const std::string& key) {
    const std::string low = key + "\\";
    const std::string high = key + "]";
    sqlite3_bind_text(deleteTree_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(deleteTree_, 2, low.data(), static_cast<int>(low.size()), SQLITE_STATIC);
    sqlite3_bind_text(deleteTree_, 3, high.data(), static_cast<int>(high.size()), SQLITE_STATIC);
    run(deleteTree_);
}

bool Peer::prepare(sqlite3_stmt** stmt, const char* sql) {
    return sqlite3_prepare_v2(db_, sql, -1, stmt, nullptr) == SQLITE_OK;
}

void Peer::run(sqlite3_stmt* stmt) {
    sqlite3_step(stmt);
    // Without the reset, the next bind on this statement would be refused.
    sqlite3_reset(stmt);
}

namespace {

// A missing value or one of another type leaves the target as it was, so a setting keeps its
// earlier value; readNumber does the same.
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

// The six values of a game record, as GameRegistryInfo reads them; false when one is missing or
// of another type, and record is then untouched.
bool readGameValues(Peer& peer, const std::string& key, PeerGame* record) {
    // All six are read before any is checked, so an incomplete record costs the same reads as a
    // whole one. The order here differs from the record's: version is value 2 but is stored after
    // the two check numbers, values 3 and 4.
    const PeerValue values[] = {
        peer.read(key, "gamesetid"), peer.read(key, "skinnedgameid"), peer.read(key, "version"),
        peer.read(key, "checkdays"), peer.read(key, "lastcheckdate"), peer.read(key, "installdir"),
    };
    const bool whole = values[0].isNumber() && values[1].isNumber() && values[2].isText() &&
                       values[3].isNumber() && values[4].isNumber() && values[5].isText();
    if (whole) {
        *record = {values[0].number(), values[1].number(), values[3].number(),
                   values[4].number(), values[2].text(),   values[5].text()};
    }
    return whole;
}

}  // namespace

std::string gameKey(int game) {
    return kGamesKey + "\\" + std::to_string(game);
}

bool readPeerGame(Peer& peer, int game, PeerGame* record) {
    peer.beginRead();
    const bool whole = readGameValues(peer, gameKey(game), record);
    peer.commit();
    return whole;
}

void loadPeer(Peer& peer, PeerCatalogues* loaded) {
    // One transaction around all the reads gives them a single view of the database and spares
    // taking a lock for each value.
    peer.beginRead();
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
        // Skips subkeys whose name does not start with a positive number; atoi gives 0 for plain
        // words.
        if (std::atoi(name.c_str()) <= 0) {
            continue;
        }
        PeerGame record;
        if (readGameValues(peer, kGamesKey + "\\" + name, &record)) {
            // Stored under the subkey's name. The catalogue is not emptied here, so callers clear
            // it before loading again.
            loaded->games[name] = record;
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
    peer.commit();
}

void PeerList::add(const std::string& name, int score, int level) {
    const auto beats = [this](int a, int b) { return ascending ? a < b : a > b; };
    auto place = entries.begin();
    // Stops at the first entry the new score beats. Equal scores do not beat each other, so a
    // newcomer goes behind the ones already there.
    while (place != entries.end() && !beats(score, place->score)) {
        ++place;
    }
    if (place != entries.end()) {
        // The insert and the pop_back together keep the length fixed: adding 30 to a descending
        // 50, 30, 10 gives 50, 30, 30. The list therefore has to be sized beforehand; an empty one
        // accepts nothing, and a score that beats no entry is dropped.
        entries.insert(place, {name, score, level});
        entries.pop_back();
    }
}

bool readPeerList(Peer& peer, PeerList* list) {
    peer.beginRead();
    const PeerValue asc = peer.read(kListKey, "asc");
    const PeerValue size = peer.read(kListKey, "size");
    // A negative size is refused before assign, where it would turn into a huge count. In that
    // case, or without the two header values, list stays untouched.
    bool whole = asc.isNumber() && size.isNumber() && size.number() >= 0;
    if (whole) {
        list->ascending = asc.number() == 1;
        list->entries.assign(size.number(), PeerEntry());
        for (int i = 0; i < size.number(); ++i) {
            // Entries are numbered from 1 in the store and from 0 in the vector.
            const std::string key = kListKey + "\\" + std::to_string(i + 1);
            PeerEntry& entry = list->entries[i];
            const PeerValue name = peer.read(key, "name");
            const PeerValue score = peer.read(key, "score");
            const PeerValue level = peer.read(key, "level");
            // One bad entry makes the result false, but the loop goes on, so list has been
            // overwritten by then even though false is returned.
            whole = whole && name.isText() && score.isNumber() && level.isNumber();
            entry = {name.text(), score.number(), level.number()};
        }
    }
    peer.commit();
    return whole;
}

void writePeerList(Peer& peer, const PeerList& list) {
    // A list of 100 entries makes 302 writes, and this transaction turns them into one synchronous
    // commit.
    peer.beginWrite();
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        const std::string key = kListKey + "\\" + std::to_string(i + 1);
        peer.writeText(key, "name", list.entries[i].name);
        peer.writeNumber(key, "score", list.entries[i].score);
        peer.writeNumber(key, "level", list.entries[i].level);
    }
    peer.writeNumber(kListKey, "asc", list.ascending ? 1 : 0);
    // The size bounds what readPeerList reads, so entries left over from a longer list are not
    // picked up.
    peer.writeNumber(kListKey, "size", static_cast<std::int32_t>(list.entries.size()));
    peer.commit();
}

}  // namespace bench
