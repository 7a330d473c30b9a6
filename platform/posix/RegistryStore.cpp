#include "platform/posix/RegistryStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

namespace platform {
namespace {

LONG errorFrom(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return ERROR_SUCCESS;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_BUSY;
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_CANTOPEN:
            return ERROR_ACCESS_DENIED;
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        default:
            return ERROR_BADDB;
    }
}

std::string schemaSql(const char* db) {
    const std::string p = std::string(db) + ".";
    return "CREATE TABLE IF NOT EXISTS " + p +
           "keys(id INTEGER PRIMARY KEY AUTOINCREMENT,"
           " path TEXT NOT NULL UNIQUE COLLATE NOCASE,"
           " parent TEXT NOT NULL COLLATE NOCASE,"
           " name TEXT NOT NULL COLLATE NOCASE);"
           "CREATE INDEX IF NOT EXISTS " +
           p +
           "keys_parent ON keys(parent);"
           "CREATE TABLE IF NOT EXISTS " +
           p +
           "vals(path TEXT NOT NULL COLLATE NOCASE,"
           " name TEXT NOT NULL COLLATE NOCASE,"
           " type INTEGER NOT NULL,"
           " data BLOB NOT NULL,"
           " PRIMARY KEY(path, name)) WITHOUT ROWID;";
}

// Values of a key as reads see them: main's, and under's that main does not shadow.
#define MERGED_VALUES                                                    \
    "WITH v AS (SELECT name, type, data FROM main.vals WHERE path=?1"    \
    " UNION ALL SELECT name, type, data FROM under.vals u WHERE path=?1" \
    " AND NOT EXISTS (SELECT 1 FROM main.vals m WHERE m.path=?1 AND m.name=u.name)) "
#define MERGED_SUBKEYS                                                                     \
    "(SELECT name FROM main.keys WHERE parent=?1 UNION SELECT name FROM under.keys WHERE " \
    "parent=?1)"
// Whether the key a handle names (?1 its path, ?2 and ?3 its rows) still exists. Asked in the
// same statement as the read itself, so that a read costs one statement.
#define ALIVE                                                  \
    "(?1 = '' OR EXISTS (SELECT 1 FROM main.keys WHERE id=?2)" \
    " OR EXISTS (SELECT 1 FROM under.keys WHERE id=?3))"
#define VALUE_INFO \
    "COUNT(*), IFNULL(MAX(length(CAST(name AS BLOB))), 0), IFNULL(MAX(length(data)), 0)"

// Paths strictly inside path (?1) lie in [?1 || '\', ?1 || ']') under the NOCASE collation:
// '\' and ']' are neighbours and neither is a letter.
#define INSIDE_TREE "(path=?1 OR (path>=?2 AND path<?3))"

}  // namespace

enum RegistryStore::Statement : int {
    kFindKey,
    kAlive,
    kInsertKey,
    kMainKeyHeld,
    kGetValue,
    kGetUnderValue,
    kValueInfo,
    kMergedValueInfo,
    kSubKeyInfo,
    kEnumKeys,
    kEnumMergedKeys,
    kEnumValues,
    kEnumMergedValues,
    kMainVersion,
    kUnderVersion,
    kSetValue,
    kUnderValue,
    kDeleteValue,
    kHasChildren,
    kDeleteKeyValues,
    kDeleteKey,
    kUnderTree,
    kDeleteTreeValues,
    kDeleteTreeKeys,
    kBeginRead,
    kBeginWrite,
    kCommit,
    kRollback,
    kSavepoint,
    kRelease,
    kRollbackTo,
    kStatementCount
};

namespace {

const char* const kStatementSql[] = {
    "SELECT " ALIVE
    ", (SELECT id FROM main.keys WHERE path=?4),"
    " (SELECT id FROM under.keys WHERE path=?4)",
    "SELECT " ALIVE,
    // Not INSERT ... ON CONFLICT DO NOTHING: that writes the AUTOINCREMENT counter even when no
    // row goes in, so that making a key that exists would cost a change of the file.
    "INSERT INTO main.keys(path, parent, name) SELECT ?1, ?2, ?3"
    " WHERE NOT EXISTS (SELECT 1 FROM main.keys WHERE path=?1)",
    "SELECT 1 FROM main.keys WHERE path=?1",
    "SELECT " ALIVE
    ", v.type, v.data FROM (SELECT 1) LEFT JOIN main.vals v"
    " ON v.path=?1 AND v.name=?4",
    "SELECT type, data FROM under.vals WHERE path=?1 AND name=?2",
    "SELECT " ALIVE ", " VALUE_INFO " FROM main.vals WHERE path=?1",
    MERGED_VALUES "SELECT " ALIVE ", " VALUE_INFO " FROM v",
    "SELECT COUNT(*), IFNULL(MAX(length(CAST(name AS BLOB))), 0) FROM " MERGED_SUBKEYS,
    "SELECT name, id, 0 FROM main.keys WHERE parent=?1 ORDER BY name COLLATE NOCASE",
    // A key in both databases is main's row, with main's spelling of its name.
    "SELECT name, id, IFNULL((SELECT u.id FROM under.keys u WHERE u.path=m.path), 0)"
    " FROM main.keys m WHERE parent=?1"
    " UNION ALL SELECT name, 0, id FROM under.keys u WHERE parent=?1"
    " AND NOT EXISTS (SELECT 1 FROM main.keys m WHERE m.path=u.path)"
    " ORDER BY 1 COLLATE NOCASE",
    "SELECT name, type, data FROM main.vals WHERE path=?1 ORDER BY name COLLATE NOCASE",
    MERGED_VALUES "SELECT name, type, data FROM v ORDER BY name COLLATE NOCASE",
    "PRAGMA main.data_version",
    "PRAGMA under.data_version",
    "INSERT INTO main.vals(path, name, type, data) VALUES(?1, ?2, ?3, ?4)"
    " ON CONFLICT(path, name) DO UPDATE SET type=excluded.type, data=excluded.data",
    "SELECT 1 FROM under.vals WHERE path=?1 AND name=?2",
    "DELETE FROM main.vals WHERE path=?1 AND name=?2",
    "SELECT EXISTS (SELECT 1 FROM main.keys WHERE parent=?1)"
    " OR EXISTS (SELECT 1 FROM under.keys WHERE parent=?1)",
    "DELETE FROM main.vals WHERE path=?1",
    "DELETE FROM main.keys WHERE path=?1",
    "SELECT 1 FROM under.keys WHERE " INSIDE_TREE " LIMIT 1",
    "DELETE FROM main.vals WHERE " INSIDE_TREE,
    "DELETE FROM main.keys WHERE " INSIDE_TREE,
    // The transactions' own statements are kept prepared too: a record's write runs a savepoint
    // around each of its calls.
    "BEGIN",
    "BEGIN IMMEDIATE",
    "COMMIT",
    "ROLLBACK",
    "SAVEPOINT op",
    "RELEASE op",
    "ROLLBACK TO op",
};
static_assert(sizeof kStatementSql / sizeof kStatementSql[0] == 31);

// How much of one key a batch keeps: more than any record of the library holds, little enough
// that reading a key's values whole costs about what one query of a value does.
constexpr std::size_t kKeptValuesMax = 64;
constexpr std::size_t kKeptBytesMax = 64 * 1024;
// How many subkeys of one key a batch keeps: more than a publisher's games or ads.
constexpr std::size_t kKeptSubkeysMax = 4096;

// The root's path, which the ALIVE test takes as a key that always exists.
const std::string kRootPath;

// SQLite's NOCASE collation, which the store's names are compared in: bytes, with the ASCII
// capitals taken as their small letters.
unsigned char foldAscii(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool equalNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return foldAscii(x) == foldAscii(y);
           });
}

bool lessNoCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(
        a.begin(), a.end(), b.begin(), b.end(),
        [](unsigned char x, unsigned char y) { return foldAscii(x) < foldAscii(y); });
}

// The parent path and last name of a canonical non-root path.
std::pair<std::string, std::string> splitLast(const std::string& path) {
    const auto slash = path.rfind('\\');
    if (slash == std::string::npos) {
        return {std::string(), path};
    }
    return {path.substr(0, slash), path.substr(slash + 1)};
}

void makeParentDirectories(const std::string& file) {
    for (auto slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1)) {
        ::mkdir(file.substr(0, slash).c_str(), 0775);
    }
}

// Only a path that names nothing: a folder that may not be searched hides a file that the
// attempt to open it should report.
bool fileMissing(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

FileIdentity identityOf(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        return FileIdentity();
    }
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Whether the database file's header says write-ahead log (read and write versions 2).
bool inWalMode(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    char header[20] = {};
    return file.read(header, sizeof header) && header[18] == 2 && header[19] == 2;
}

// A read-only URI for path: the mode cannot be given to ATTACH any other way.
std::string readOnlyUri(const std::string& path) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c > 0x7e) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?mode=ro";
}

}  // namespace

// One statement of the cache, bound for one use and reset when done.
class RegistryStore::Query {
public:
    Query(RegistryStore& store, Statement which) : stmt_(store.prepared(which)) {
        rc_ = stmt_ != nullptr ? SQLITE_OK : store.prepareError_;
    }
    ~Query() {
        if (stmt_ != nullptr) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    Query& text(int index, const std::string& value) {
        if (stmt_ != nullptr) {
            sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                              SQLITE_STATIC);
        }
        return *this;
    }
    Query& blob(int index, const std::string& value) {
        if (stmt_ != nullptr) {
            sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()),
                              SQLITE_STATIC);
        }
        return *this;
    }
    // ?1, ?2 and ?3: the key a handle names, as the ALIVE test reads them.
    Query& key(const KeyRef& ref) {
        return text(1, ref.path).integer(2, ref.ids.main).integer(3, ref.ids.under);
    }
    Query& integer(int index, std::int64_t value) {
        if (stmt_ != nullptr) {
            sqlite3_bind_int64(stmt_, index, value);
        }
        return *this;
    }

    // True when a row came; error() says whether the statement failed.
    bool step() {
        if (stmt_ == nullptr) {
            return false;
        }
        rc_ = sqlite3_step(stmt_);
        return rc_ == SQLITE_ROW;
    }
    LONG error() const { return errorFrom(rc_); }

    std::int64_t integerAt(int column) const { return sqlite3_column_int64(stmt_, column); }
    bool isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    // Valid until the next step or the end of the query.
    std::string_view viewAt(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data == nullptr ? std::string_view()
                               : std::string_view(static_cast<const char*>(data), size);
    }
    std::string bytesAt(int column) const {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        return data == nullptr ? std::string() : std::string(static_cast<const char*>(data), size);
    }

private:
    sqlite3_stmt* stmt_;
    int rc_;
};

// Makes the writes of one operation a single change: a transaction of its own, or a savepoint
// inside a caller's Transaction. Undone unless committed.
class RegistryStore::WriteScope {
public:
    explicit WriteScope(RegistryStore& store)
        : store_(store), nested_(sqlite3_get_autocommit(store.db_) == 0) {
        status_ = store_.run(nested_ ? kSavepoint : kBeginWrite);
        open_ = status_ == ERROR_SUCCESS;
    }
    ~WriteScope() {
        if (open_ && nested_) {
            store_.run(kRollbackTo);
            store_.run(kRelease);
        } else if (open_) {
            store_.run(kRollback);
        }
    }
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    LONG status() const { return status_; }
    // The operation's result: committed when it is ERROR_SUCCESS, else undone.
    LONG finish(LONG result) {
        if (result != ERROR_SUCCESS) {
            return result;
        }
        open_ = false;
        const LONG rc = store_.run(nested_ ? kRelease : kCommit);
        if (rc != ERROR_SUCCESS && !nested_) {
            store_.run(kRollback);
        }
        return rc;
    }

private:
    RegistryStore& store_;
    bool nested_;
    bool open_;
    LONG status_;
};

// One operation's hold on the store: its lock, and for the outermost operation of a call a
// look at whether the files are still the connection's.
class RegistryStore::Entry {
public:
    explicit Entry(RegistryStore& store) : store_(store), lock_(store.mutex_) {
        if (store_.depth_ == 0 && store_.batchDepth_ == 0) {
            store_.followFiles();
        }
        ++store_.depth_;
    }
    ~Entry() { --store_.depth_; }
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

private:
    RegistryStore& store_;
    std::lock_guard<std::recursive_mutex> lock_;
};

RegistryStore::RegistryStore(const RegistryLayout& layout) : layout_(layout) {}

RegistryStore::~RegistryStore() {
    disconnect();
}

std::shared_ptr<RegistryStore> RegistryStore::open(const RegistryLayout& layout) {
    std::shared_ptr<RegistryStore> store(new RegistryStore(layout));
    store->openError_ = store->connect();
    return store;
}

std::pair<std::string, std::string> RegistryStore::problem() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return problem_;
}

void RegistryStore::disconnect() {
    for (sqlite3_stmt*& stmt : statements_) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    keptValues_.held = false;
    keptSubkeys_.reset();
    sqlite3_close(db_);
    db_ = nullptr;
    underlaid_ = false;
    files_.clear();
    problem_ = {};
}

void RegistryStore::followFiles() {
    if (db_ == nullptr || sqlite3_get_autocommit(db_) == 0) {
        return;
    }
    for (const auto& [path, identity] : files_) {
        if (identityOf(path) != identity) {
            disconnect();
            openError_ = connect();
            return;
        }
    }
}

LONG RegistryStore::failed(int rc, const std::string& file) {
    std::string reason;
    const bool onlyRead = !layout_.writable || file != layout_.path;
    if (onlyRead && inWalMode(file)) {
        reason =
            "it is in write-ahead-log mode, which only a user who may write its folder can read;"
            " the first program that may write it changes that";
    } else if (const int error = db_ != nullptr ? sqlite3_system_errno(db_) : 0;
               error != 0 && (rc & 0xff) == SQLITE_CANTOPEN) {
        reason = std::strerror(error);
    } else {
        reason = sqlite3_errstr(rc);
    }
    problem_ = {file, reason};
    return errorFrom(rc);
}

LONG RegistryStore::exec(const char* sql) {
    return errorFrom(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

LONG RegistryStore::run(Statement which) {
    Query q(*this, which);
    q.step();
    return q.error();
}

LONG RegistryStore::connect() {
    ++generation_;
    // A store that is only read is attached below an empty in-memory main, which no write
    // ever reaches; the queries are then the same for every layout.
    std::string mainFile = ":memory:";
    if (layout_.writable) {
        mainFile = layout_.path;
        makeParentDirectories(mainFile);
    }
    int rc = sqlite3_open_v2(
        mainFile.c_str(), &db_,
        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        return failed(rc, mainFile);
    }
    sqlite3_busy_timeout(db_, kRegistryBusyTimeoutMs);
    if (layout_.writable && layout_.underlayPath.empty()) {
        // Others may read this store without the right to write it or its folder: a rollback
        // journal lets them, a write-ahead log would not. Leaving write-ahead-log mode needs
        // the only connection; while another program has the file open it stays, and the next
        // opening tries again.
        if (const LONG error = exec("PRAGMA journal_mode=DELETE");
            error != ERROR_SUCCESS && error != ERROR_BUSY) {
            return failed(sqlite3_errcode(db_), mainFile);
        }
        if (exec("PRAGMA synchronous=FULL") != ERROR_SUCCESS) {
            return failed(sqlite3_errcode(db_), mainFile);
        }
    } else if (layout_.writable) {
        // A user's overlay is read by that user alone: the write-ahead log saves a change
        // without waiting for the disk, and NORMAL still keeps the file whole when a process
        // dies at any moment.
        for (const char* pragma : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"}) {
            if (exec(pragma) != ERROR_SUCCESS) {
                return failed(sqlite3_errcode(db_), mainFile);
            }
        }
    }
    const std::string schema = "BEGIN IMMEDIATE;" + schemaSql("main") + "COMMIT;";
    if (exec(schema.c_str()) != ERROR_SUCCESS) {
        const int rc = sqlite3_errcode(db_);
        exec("ROLLBACK");
        return failed(rc, mainFile);
    }
    if (layout_.writable) {
        files_.emplace_back(mainFile, identityOf(mainFile));
    }
    return attachUnder();
}

LONG RegistryStore::attachUnder() {
    const std::string& file = layout_.writable ? layout_.underlayPath : layout_.path;
    if (!file.empty()) {
        files_.emplace_back(file, identityOf(file));
    }
    if (!file.empty() && !fileMissing(file)) {
        const std::string attach = "ATTACH '" + readOnlyUri(file) + "' AS under";
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, attach.c_str(), -1, &stmt, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(stmt);
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            return failed(rc, file);
        }
        sqlite3_stmt* count = nullptr;
        rc = sqlite3_prepare_v2(db_,
                                "SELECT COUNT(*) FROM under.sqlite_master WHERE type='table'"
                                " AND name IN ('keys', 'vals')",
                                -1, &count, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(count);
        }
        const bool hasSchema = rc == SQLITE_ROW && sqlite3_column_int(count, 0) == 2;
        sqlite3_finalize(count);
        if (rc != SQLITE_ROW) {
            return failed(rc, file);
        }
        if (hasSchema) {
            underlaid_ = true;
            return ERROR_SUCCESS;
        }
        // A database without the tables (an empty file) holds no keys.
        if (const LONG error = exec("DETACH under"); error != ERROR_SUCCESS) {
            return error;
        }
    }
    const std::string empty = "ATTACH ':memory:' AS under;" + schemaSql("under");
    return exec(empty.c_str());
}

sqlite3_stmt* RegistryStore::prepared(Statement which) {
    static_assert(kStatementCount <= sizeof statements_ / sizeof statements_[0]);
    if (which >= kStatementCount || db_ == nullptr) {
        prepareError_ = SQLITE_MISUSE;
        return nullptr;
    }
    if (statements_[which] == nullptr) {
        prepareError_ = sqlite3_prepare_v3(db_, kStatementSql[which], -1, SQLITE_PREPARE_PERSISTENT,
                                           &statements_[which], nullptr);
    }
    return statements_[which];
}

void RegistryStore::beginBatchRead() {
    if (batchDepth_ == 0 || db_ == nullptr || sqlite3_get_autocommit(db_) == 0) {
        return;
    }
    // Deferred: the file's lock is taken by the first statement and kept until the batch ends.
    // A write-ahead log is batched too: the snapshot is taken inside one call of the library's
    // caller, after that call began, so it holds every change the caller could have seen
    // before calling; a change kept while the batch lasts is one the caller could not tell from
    // a change made just after its call.
    batchRead_ = run(kBeginRead) == ERROR_SUCCESS;
    batchReads_ += batchRead_ ? 1 : 0;
}

void RegistryStore::endBatchRead() {
    if (!batchRead_) {
        return;
    }
    batchRead_ = false;
    keptValues_.held = false;
    keptSubkeys_.reset();
    // A failed statement may have ended the transaction already.
    if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0 && run(kCommit) != ERROR_SUCCESS) {
        run(kRollback);
    }
}

bool RegistryStore::seenNow(const KeyRef& key) const {
    // A statement that failed may have ended the read transaction: nothing seen is sure then.
    return batchRead_ && key.ids.seenIn == batchReads_ && sqlite3_get_autocommit(db_) == 0;
}

std::optional<KeyIds> RegistryStore::keptSubkey(const KeyRef& parent,
                                                const std::string& path) const {
    if (!keptSubkeys_ || !seenNow(parent) || keptSubkeys_->path != parent.path ||
        keptSubkeys_->ids.main != parent.ids.main || keptSubkeys_->ids.under != parent.ids.under) {
        return std::nullopt;
    }
    const std::size_t start = parent.path.empty() ? 0 : parent.path.size() + 1;
    if (path.size() <= start || path.find('\\', start) != std::string::npos) {
        return std::nullopt;
    }
    const std::string name = path.substr(start);
    const auto& subkeys = keptSubkeys_->subkeys;
    const auto found = std::lower_bound(
        subkeys.begin(), subkeys.end(), name,
        [](const std::pair<std::string, KeyIds>& subkey, const std::string& sought) {
            return lessNoCase(subkey.first, sought);
        });
    if (found == subkeys.end() || lessNoCase(name, found->first)) {
        return KeyIds();
    }
    return found->second;
}

const KeptValues* RegistryStore::keptValues(KeyRef* key, LONG* error) {
    *error = ERROR_SUCCESS;
    if (!batchRead_ || sqlite3_get_autocommit(db_) != 0) {
        return nullptr;
    }
    KeptValues& kept = keptValues_;
    const bool same = kept.held && kept.path == key->path && kept.ids.main == key->ids.main &&
                      kept.ids.under == key->ids.under &&
                      kept.ids.generation == key->ids.generation;
    if (!same) {
        kept.held = false;
        if (!seenNow(*key)) {
            Query alive(*this, kAlive);
            if (!alive.key(*key).step()) {
                *error = alive.error();
                return nullptr;
            }
            if (alive.integerAt(0) == 0) {
                *error = ERROR_KEY_DELETED;
                return nullptr;
            }
            key->ids.seenIn = batchReads_;
        }
        // Read into the kept list itself, whose buffer is reused from key to key.
        kept.values.clear();
        kept.whole = true;
        Query q(*this, underlaid_ ? kEnumMergedValues : kEnumValues);
        q.text(1, key->path);
        while (q.step()) {
            kept.values.add(q.viewAt(0), static_cast<DWORD>(q.integerAt(1)), q.viewAt(2));
            if (kept.values.size() > kKeptValuesMax || kept.values.bytes() > kKeptBytesMax) {
                kept.whole = false;
                kept.values.clear();
                break;
            }
        }
        if (q.error() != ERROR_SUCCESS) {
            *error = q.error();
            return nullptr;
        }
        kept.held = true;
        kept.path = key->path;
        kept.ids = key->ids;
    }
    return kept.whole ? &kept : nullptr;
}

template <typename Operation>
LONG RegistryStore::reading(Operation operation) {
    Entry entry(*this);
    const LONG openError = openError_;
    if (openError != ERROR_SUCCESS) {
        return openError;
    }
    beginBatchRead();
    return operation();
}

template <typename Operation>
LONG RegistryStore::writing(Operation operation) {
    Entry entry(*this);
    if (const LONG openError = openError_; openError != ERROR_SUCCESS) {
        return openError;
    }
    if (!layout_.writable) {
        return ERROR_ACCESS_DENIED;
    }
    // A write is its own change, as outside a batch; the batch's later reads begin a new read
    // transaction, which sees it.
    endBatchRead();
    ++writes_;
    WriteScope scope(*this);
    if (scope.status() != ERROR_SUCCESS) {
        return scope.status();
    }
    return scope.finish(operation());
}

LONG RegistryStore::refresh(KeyRef* key) {
    if (key->path.empty() || key->ids.generation == generation_) {
        return ERROR_SUCCESS;
    }
    KeyRef root;
    KeyIds ids;
    const LONG found = findKey(&root, key->path, &ids);
    if (found != ERROR_SUCCESS) {
        return found == ERROR_FILE_NOT_FOUND ? ERROR_KEY_DELETED : found;
    }
    key->ids = ids;
    return ERROR_SUCCESS;
}

LONG RegistryStore::findKey(KeyRef* parent, const std::string& path, KeyIds* ids) {
    return reading([&] {
        if (const LONG error = refresh(parent); error != ERROR_SUCCESS) {
            return error;
        }
        if (const std::optional<KeyIds> kept = keptSubkey(*parent, path)) {
            *ids = *kept;
            ids->generation = generation_;
            return ids->exists() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        }
        Query q(*this, kFindKey);
        // A parent seen in this read transaction is known to exist: the empty path skips the
        // look at its rows.
        q.key(*parent).text(4, path);
        if (seenNow(*parent)) {
            q.text(1, kRootPath);
        }
        if (!q.step()) {
            return q.error();
        }
        if (q.integerAt(0) == 0) {
            return ERROR_KEY_DELETED;
        }
        ids->main = q.integerAt(1);
        ids->under = q.integerAt(2);
        ids->generation = generation_;
        ids->seenIn = batchRead_ ? batchReads_ : 0;
        return ids->exists() || path.empty() ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LONG RegistryStore::checkAlive(KeyRef* key) {
    return reading([&] {
        if (const LONG error = refresh(key); error != ERROR_SUCCESS) {
            return error;
        }
        if (seenNow(*key)) {
            return ERROR_SUCCESS;
        }
        Query q(*this, kAlive);
        if (!q.key(*key).step()) {
            return q.error();
        }
        if (q.integerAt(0) == 0) {
            return ERROR_KEY_DELETED;
        }
        key->ids.seenIn = batchRead_ ? batchReads_ : 0;
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::insertKeyRows(const std::string& path, KeyIds* ids) {
    // Where each key of the path ends, the key itself last.
    std::vector<std::size_t> ends;
    for (auto end = path.find('\\'); end != std::string::npos; end = path.find('\\', end + 1)) {
        ends.push_back(end);
    }
    ends.push_back(path.size());
    // Only the keys below the deepest one main holds are inserted: a look costs less than an
    // insert, which reads the AUTOINCREMENT counter even when it adds nothing.
    std::size_t missing = ends.size();
    while (missing > 0) {
        Query held(*this, kMainKeyHeld);
        if (held.text(1, path.substr(0, ends[missing - 1])).step()) {
            break;
        }
        if (held.error() != ERROR_SUCCESS) {
            return held.error();
        }
        --missing;
    }
    for (; missing < ends.size(); ++missing) {
        const std::string prefix = path.substr(0, ends[missing]);
        const auto [parent, name] = splitLast(prefix);
        Query insert(*this, kInsertKey);
        insert.text(1, prefix).text(2, parent).text(3, name).step();
        if (insert.error() != ERROR_SUCCESS) {
            return insert.error();
        }
    }
    KeyRef root;
    return findKey(&root, path, ids);
}

LONG RegistryStore::createKey(KeyRef* parent, const std::string& path, KeyIds* ids) {
    return writing([&] {
        if (const LONG alive = checkAlive(parent); alive != ERROR_SUCCESS) {
            return alive;
        }
        if (path.empty()) {
            *ids = KeyIds();
            return ERROR_SUCCESS;
        }
        return insertKeyRows(path, ids);
    });
}

LONG RegistryStore::keyInfo(KeyRef* key, bool withSubKeys, KeyInfo* info) {
    return reading([&] {
        if (const LONG error = refresh(key); error != ERROR_SUCCESS) {
            return error;
        }
        LONG keptError = ERROR_SUCCESS;
        if (const KeptValues* kept = keptValues(key, &keptError)) {
            *info = KeyInfo();
            info->values = static_cast<DWORD>(kept->values.size());
            for (std::size_t i = 0; i < kept->values.size(); ++i) {
                const ValueList::Item item = kept->values[i];
                info->maxValueNameLength =
                    std::max(info->maxValueNameLength, static_cast<DWORD>(item.name.size()));
                info->maxValueLength =
                    std::max(info->maxValueLength, static_cast<DWORD>(item.bytes.size()));
            }
        } else if (keptError != ERROR_SUCCESS) {
            return keptError;
        } else {
            Query values(*this, underlaid_ ? kMergedValueInfo : kValueInfo);
            if (!values.key(*key).step()) {
                return values.error();
            }
            if (values.integerAt(0) == 0) {
                return ERROR_KEY_DELETED;
            }
            info->values = static_cast<DWORD>(values.integerAt(1));
            info->maxValueNameLength = static_cast<DWORD>(values.integerAt(2));
            info->maxValueLength = static_cast<DWORD>(values.integerAt(3));
        }
        if (withSubKeys) {
            Query subKeys(*this, kSubKeyInfo);
            if (!subKeys.text(1, key->path).step()) {
                return subKeys.error();
            }
            info->subKeys = static_cast<DWORD>(subKeys.integerAt(0));
            info->maxSubKeyLength = static_cast<DWORD>(subKeys.integerAt(1));
        }
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::queryValue(KeyRef* key, const std::string& name, ValueData* value) {
    return reading([&] {
        if (const LONG error = refresh(key); error != ERROR_SUCCESS) {
            return error;
        }
        LONG keptError = ERROR_SUCCESS;
        if (const KeptValues* kept = keptValues(key, &keptError)) {
            for (std::size_t i = 0; i < kept->values.size(); ++i) {
                const ValueList::Item item = kept->values[i];
                if (equalNoCase(item.name, name)) {
                    value->type = item.type;
                    value->bytes = item.bytes;
                    return ERROR_SUCCESS;
                }
            }
            return ERROR_FILE_NOT_FOUND;
        }
        if (keptError != ERROR_SUCCESS) {
            return keptError;
        }
        Query q(*this, kGetValue);
        if (!q.key(*key).text(4, name).step()) {
            return q.error();
        }
        if (q.integerAt(0) == 0) {
            return ERROR_KEY_DELETED;
        }
        if (!q.isNull(1)) {
            value->type = static_cast<DWORD>(q.integerAt(1));
            value->bytes = q.bytesAt(2);
            return ERROR_SUCCESS;
        }
        if (!underlaid_) {
            return ERROR_FILE_NOT_FOUND;
        }
        Query under(*this, kGetUnderValue);
        if (!under.text(1, key->path).text(2, name).step()) {
            return under.error() != ERROR_SUCCESS ? under.error() : ERROR_FILE_NOT_FOUND;
        }
        value->type = static_cast<DWORD>(under.integerAt(0));
        value->bytes = under.bytesAt(1);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::version(StoreVersion* version) {
    return reading([&] {
        version->generation = generation_;
        version->writes = writes_;
        Query main(*this, kMainVersion);
        if (!main.step()) {
            return main.error() != ERROR_SUCCESS ? main.error() : ERROR_BADDB;
        }
        version->main = main.integerAt(0);
        if (!underlaid_) {
            return ERROR_SUCCESS;
        }
        Query under(*this, kUnderVersion);
        if (!under.step()) {
            return under.error() != ERROR_SUCCESS ? under.error() : ERROR_BADDB;
        }
        version->under = under.integerAt(0);
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::enumKeys(KeyRef* key, std::vector<std::string>* names, StoreVersion* version) {
    return reading([&] {
        // Asked before the rows, so that a write landing between the two makes the version
        // older than the rows, never newer.
        if (const LONG error = this->version(version); error != ERROR_SUCCESS) {
            return error;
        }
        if (const LONG alive = checkAlive(key); alive != ERROR_SUCCESS) {
            return alive;
        }
        names->clear();
        KeptSubkeys read{key->path, key->ids, {}};
        Query q(*this, underlaid_ ? kEnumMergedKeys : kEnumKeys);
        q.text(1, key->path);
        while (q.step()) {
            names->push_back(q.bytesAt(0));
            if (batchRead_ && names->size() <= kKeptSubkeysMax) {
                read.subkeys.emplace_back(names->back(), KeyIds{q.integerAt(1), q.integerAt(2),
                                                                generation_, batchReads_});
            }
        }
        if (q.error() != ERROR_SUCCESS) {
            return q.error();
        }
        if (seenNow(*key) && names->size() <= kKeptSubkeysMax) {
            keptSubkeys_ = std::move(read);
        }
        return ERROR_SUCCESS;
    });
}

LONG RegistryStore::enumValues(KeyRef* key, ValueList* values, StoreVersion* version) {
    return reading([&] {
        if (const LONG error = this->version(version); error != ERROR_SUCCESS) {
            return error;
        }
        if (const LONG alive = checkAlive(key); alive != ERROR_SUCCESS) {
            return alive;
        }
        values->clear();
        Query q(*this, underlaid_ ? kEnumMergedValues : kEnumValues);
        q.text(1, key->path);
        while (q.step()) {
            values->add(q.viewAt(0), static_cast<DWORD>(q.integerAt(1)), q.viewAt(2));
        }
        return q.error();
    });
}

LONG RegistryStore::setValue(KeyRef* key, const std::string& name, const ValueData& value) {
    return writing([&] {
        if (const LONG alive = checkAlive(key); alive != ERROR_SUCCESS) {
            return alive;
        }
        // A key seen only in the underlay gets its own row in main before it takes a value.
        if (key->ids.main == 0 && !key->path.empty()) {
            if (const LONG made = insertKeyRows(key->path, &key->ids); made != ERROR_SUCCESS) {
                return made;
            }
        }
        // A value set to what the machine store holds is not the player's own: the player's
        // copy goes, so that what the administrator changes later shows through. A record that
        // is written whole then keeps in the overlay only what the player changed.
        if (underlaid_) {
            Query under(*this, kGetUnderValue);
            if (under.text(1, key->path).text(2, name).step() &&
                static_cast<DWORD>(under.integerAt(0)) == value.type &&
                under.bytesAt(1) == value.bytes) {
                Query drop(*this, kDeleteValue);
                drop.text(1, key->path).text(2, name).step();
                return drop.error();
            }
            if (under.error() != ERROR_SUCCESS) {
                return under.error();
            }
        }
        Query q(*this, kSetValue);
        q.text(1, key->path).text(2, name).integer(3, value.type).blob(4, value.bytes).step();
        return q.error();
    });
}

LONG RegistryStore::deleteValue(KeyRef* key, const std::string& name) {
    return writing([&] {
        if (const LONG alive = checkAlive(key); alive != ERROR_SUCCESS) {
            return alive;
        }
        Query under(*this, kUnderValue);
        if (under.text(1, key->path).text(2, name).step()) {
            return ERROR_ACCESS_DENIED;
        }
        if (under.error() != ERROR_SUCCESS) {
            return under.error();
        }
        Query q(*this, kDeleteValue);
        q.text(1, key->path).text(2, name).step();
        if (q.error() != ERROR_SUCCESS) {
            return q.error();
        }
        return sqlite3_changes(db_) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_SUCCESS;
    });
}

LONG RegistryStore::runOnPath(std::initializer_list<Statement> statements,
                              const std::string& path) {
    for (Statement which : statements) {
        Query q(*this, which);
        q.text(1, path).text(2, path + "\\").text(3, path + "]").step();
        if (q.error() != ERROR_SUCCESS) {
            return q.error();
        }
    }
    return ERROR_SUCCESS;
}

LONG RegistryStore::deleteKey(KeyRef* parent, const std::string& path) {
    return writing([&] {
        KeyIds ids;
        if (const LONG found = findKey(parent, path, &ids); found != ERROR_SUCCESS) {
            return found;
        }
        if (ids.under != 0) {
            return ERROR_ACCESS_DENIED;
        }
        Query children(*this, kHasChildren);
        if (!children.text(1, path).step()) {
            return children.error();
        }
        if (children.integerAt(0) != 0) {
            return ERROR_ACCESS_DENIED;
        }
        return runOnPath({kDeleteKeyValues, kDeleteKey}, path);
    });
}

LONG RegistryStore::deleteTree(KeyRef* parent, const std::string& path) {
    return writing([&] {
        KeyIds ids;
        if (const LONG found = findKey(parent, path, &ids); found != ERROR_SUCCESS) {
            return found;
        }
        Query under(*this, kUnderTree);
        if (under.text(1, path).text(2, path + "\\").text(3, path + "]").step()) {
            return ERROR_ACCESS_DENIED;
        }
        if (under.error() != ERROR_SUCCESS) {
            return under.error();
        }
        return runOnPath({kDeleteTreeValues, kDeleteTreeKeys}, path);
    });
}

struct RegistryTransaction::State {
    std::shared_ptr<RegistryStore> store;
    std::unique_lock<std::recursive_mutex> lock;
    LONG status = ERROR_SUCCESS;
    bool active = false;
};

RegistryTransaction::RegistryTransaction() : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.store = currentRegistryStore();
    RegistryStore& store = *state.store;
    state.lock = std::unique_lock<std::recursive_mutex>(store.mutex_);
    store.endBatchRead();
    store.followFiles();
    state.status = store.openError_;
    if (state.status == ERROR_SUCCESS) {
        state.status =
            store.layout_.writable ? store.run(RegistryStore::kBeginWrite) : ERROR_ACCESS_DENIED;
    }
    state.active = state.status == ERROR_SUCCESS;
}

RegistryTransaction::~RegistryTransaction() {
    if (state_->active) {
        ++state_->store->writes_;
        state_->store->run(RegistryStore::kRollback);
    }
}

LONG RegistryTransaction::status() const {
    return state_->status;
}

LONG RegistryTransaction::commit() {
    State& state = *state_;
    if (!state.active) {
        return state.status != ERROR_SUCCESS ? state.status : ERROR_INVALID_HANDLE;
    }
    state.active = false;
    state.status = state.store->run(RegistryStore::kCommit);
    if (state.status != ERROR_SUCCESS) {
        ++state.store->writes_;
        state.store->run(RegistryStore::kRollback);
    }
    return state.status;
}

struct RegistryReadBatch::State {
    std::shared_ptr<RegistryStore> store;
    std::unique_lock<std::recursive_mutex> lock;
};

RegistryReadBatch::RegistryReadBatch() : state_(std::make_unique<State>()) {
    State& state = *state_;
    state.store = currentRegistryStore();
    RegistryStore& store = *state.store;
    state.lock = std::unique_lock<std::recursive_mutex>(store.mutex_);
    // Inside a transaction (which holds everything already) followFiles does nothing.
    if (store.batchDepth_++ == 0 && store.depth_ == 0) {
        store.followFiles();
    }
}

RegistryReadBatch::~RegistryReadBatch() {
    RegistryStore& store = *state_->store;
    if (--store.batchDepth_ == 0) {
        store.endBatchRead();
    }
}

}  // namespace platform
