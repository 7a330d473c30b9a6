// The SQLite database behind the registry calls. Internal to the platform layer: Registry.cpp
// turns the Win32-shaped calls into these operations.
//
// A store is two databases seen as one: "main", which every write goes to, and "under", a
// read-only database whose keys and values reads see below main's (the machine store under a
// user's overlay; an empty in-memory database when there is none). Keys are rows addressed by
// their full path ("SOFTWARE\Orvak\games\12", compared case-insensitively for ASCII); ids are
// never reused, so a handle that remembers the ids it opened can tell that its key was deleted
// even when one of the same name has been made since.
//
// Each operation first compares the files its paths name with those the connection was made
// on, and connects again when they differ (a file deleted, replaced or made since): the new
// connection's ids belong to other rows, so a KeyRef remembers the connection it was found
// under and is looked up again by its path when that is gone.
//
// Concurrency: every operation takes the store's lock, so one store may be used from several
// threads. A RegistryTransaction keeps the lock for the calls of its thread until it ends.
//
// A RegistryReadBatch keeps the lock too, and makes the reads of its thread one run: the files
// are compared once, when it begins, and the first read begins a deferred read transaction that
// the later ones join, so that they take the file's lock (and check SQLite's cache) once. A
// write, or a RegistryTransaction, ends that read transaction first and is then exactly what it
// is outside a batch; the reads after it begin a new one. Without a batch every operation is a
// run of its own, as described above.
//
// Inside a batch's read transaction the store also keeps what a loader reads again and again:
// - the values of the key read last: the first query of a key's value (or of its value figures)
//   reads all of them in one statement, and the queries of the same key after it are answered
//   from memory (a key with more values than any record is read value by value instead);
// - the subkeys of the key walked last, with their rows, so that opening each of them in turn
//   needs no statement.
// Nothing can change them while the read transaction lasts (other writers wait for it, this
// process's writes end it first), so the answers are the ones the database would give; they are
// dropped when it ends.
#ifndef FENWIX_PLATFORM_REGISTRY_STORE_H
#define FENWIX_PLATFORM_REGISTRY_STORE_H

#include "platform/Registry.h"

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// Which rows a key is, in each of the two databases (0: not there), and under which of the
// store's connections they were found.
struct KeyIds {
    std::int64_t main = 0;
    std::int64_t under = 0;
    std::uint64_t generation = 0;
    // The batch's read transaction in which the rows were last seen (0: none). Rows seen in the
    // read transaction open now exist until it ends, so its reads need not look again.
    std::uint64_t seenIn = 0;

    bool exists() const { return main != 0 || under != 0; }
};

// A key as a handle names it: its canonical path (components joined by single backslashes, ""
// for the root) and the rows it was when opened.
struct KeyRef {
    std::string path;
    KeyIds ids;
};

struct ValueData {
    DWORD type = REG_NONE;
    std::string bytes;
};

// Values read in one go (a walk, a key read whole) in one buffer: reading many values costs
// appends to it, not two strings each. Views stay valid until the list changes.
class ValueList {
public:
    struct Item {
        std::string_view name;
        DWORD type;
        std::string_view bytes;
    };

    void clear() {
        buffer_.clear();
        entries_.clear();
    }
    // A name is at most kMaxValueNameLength bytes and a value's data at most a DWORD's worth,
    // as the store takes them.
    void add(std::string_view name, DWORD type, std::string_view bytes) {
        entries_.push_back({buffer_.size(), static_cast<std::uint32_t>(name.size()), type,
                            static_cast<DWORD>(bytes.size())});
        buffer_.append(name).append(bytes);
    }
    std::size_t size() const { return entries_.size(); }
    // Bytes of names and data together.
    std::size_t bytes() const { return buffer_.size(); }
    Item operator[](std::size_t index) const {
        const Entry& entry = entries_[index];
        const char* name = buffer_.data() + entry.offset;
        return {std::string_view(name, entry.nameLength), entry.type,
                std::string_view(name + entry.nameLength, entry.dataLength)};
    }

private:
    struct Entry {
        std::size_t offset;
        std::uint32_t nameLength;
        DWORD type;
        DWORD dataLength;
    };
    std::string buffer_;
    std::vector<Entry> entries_;
};

// A file as the system tells files apart; all zero for none.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// Where the store's contents stood when they were read: two equal versions mean that nothing was
// written to either database in between, by this process or another.
struct StoreVersion {
    std::uint64_t generation = 0;
    std::uint64_t writes = 0;
    std::int64_t main = 0;
    std::int64_t under = 0;

    bool operator==(const StoreVersion& other) const {
        return generation == other.generation && writes == other.writes && main == other.main &&
               under == other.under;
    }
};

// The values of one key as a batch keeps them (none when not held); whole is false for a key
// whose values were too many to keep, which is then read value by value.
struct KeptValues {
    bool held = false;
    std::string path;
    KeyIds ids;
    bool whole = false;
    ValueList values;
};

// The subkeys of one key as a batch keeps them, in case-insensitive name order, with their rows.
struct KeptSubkeys {
    std::string path;
    KeyIds ids;
    std::vector<std::pair<std::string, KeyIds>> subkeys;
};

struct KeyInfo {
    DWORD subKeys = 0;
    DWORD maxSubKeyLength = 0;
    DWORD values = 0;
    DWORD maxValueNameLength = 0;
    DWORD maxValueLength = 0;
};

class RegistryStore {
public:
    // Opens the databases of layout. A store that could not be opened answers every operation
    // with the error that stopped it (openError()).
    static std::shared_ptr<RegistryStore> open(const RegistryLayout& layout);
    ~RegistryStore();
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const RegistryLayout& layout() const { return layout_; }
    bool writable() const { return layout_.writable; }
    // Read without the store's lock, so that the store selection, which asks it under its own
    // lock, never waits for a transaction (whose calls take the selection's lock).
    LONG openError() const { return openError_.load(); }
    // Why the store could not be opened, for people: the file and what was said of it.
    std::pair<std::string, std::string> problem() const;

    // Each operation returns ERROR_SUCCESS or the Win32 error, ERROR_KEY_DELETED when the key
    // (or parent) it works on no longer exists. Names are exact bytes. A KeyRef found under an
    // earlier connection gets the rows of its path under this one.

    // The rows of path, a key inside parent.
    LONG findKey(KeyRef* parent, const std::string& path, KeyIds* ids);
    LONG checkAlive(KeyRef* key);
    // Creates path, inside parent, and every missing key above it in main.
    LONG createKey(KeyRef* parent, const std::string& path, KeyIds* ids);
    // The subkey figures only when withSubKeys.
    LONG keyInfo(KeyRef* key, bool withSubKeys, KeyInfo* info);
    LONG queryValue(KeyRef* key, const std::string& name, ValueData* value);
    LONG version(StoreVersion* version);
    // Every subkey name in case-insensitive order, and the version they were read at.
    LONG enumKeys(KeyRef* key, std::vector<std::string>* names, StoreVersion* version);
    // Every value, main's over under's, in case-insensitive name order, and the version they
    // were read at.
    LONG enumValues(KeyRef* key, ValueList* values, StoreVersion* version);
    // Makes the key in main first when it is only in under; key's ids then include main's row.
    LONG setValue(KeyRef* key, const std::string& name, const ValueData& value);
    LONG deleteValue(KeyRef* key, const std::string& name);
    // path, inside parent, must have no subkeys.
    LONG deleteKey(KeyRef* parent, const std::string& path);
    LONG deleteTree(KeyRef* parent, const std::string& path);

private:
    enum Statement : int;
    class Query;
    class WriteScope;
    class Entry;

    explicit RegistryStore(const RegistryLayout& layout);
    LONG connect();
    LONG attachUnder();
    void disconnect();
    // Connects again when a path names another file than the connection's; never inside a
    // transaction.
    void followFiles();
    // Sets problem_ for file from the failure rc, and gives rc's error.
    LONG failed(int rc, const std::string& file);
    // Gives key the rows of its path under the current connection when it was found under an
    // earlier one.
    LONG refresh(KeyRef* key);
    LONG exec(const char* sql);
    // Runs one of the kept statements that take no arguments and give no rows.
    LONG run(Statement which);
    sqlite3_stmt* prepared(Statement which);
    // Inside a batch, begins its read transaction unless one (the batch's or a
    // RegistryTransaction's) is open.
    void beginBatchRead();
    // Ends the batch's read transaction, if one is open; before a write and when the batch ends.
    void endBatchRead();
    // Inside the batch's read transaction, the values of key, read now unless they are kept
    // already; null outside one, or for a key with too many values, or when the read failed
    // (*error then says why: ERROR_KEY_DELETED for a key that is gone).
    const KeptValues* keptValues(KeyRef* key, LONG* error);
    // Whether key's rows were seen in the batch's read transaction open now.
    bool seenNow(const KeyRef& key) const;
    // The rows of path when it is a subkey of parent that the batch's read transaction keeps
    // (all zero for one that does not exist); nothing when the kept subkeys cannot tell.
    std::optional<KeyIds> keptSubkey(const KeyRef& parent, const std::string& path) const;
    // Lock, then the operation unless the store failed to open.
    template <typename Operation>
    LONG reading(Operation operation);
    // Also refuses a read-only store, and makes the operation one change: kept when it
    // returns ERROR_SUCCESS, undone otherwise.
    template <typename Operation>
    LONG writing(Operation operation);
    // Adds the rows of path and the keys above it to main.
    LONG insertKeyRows(const std::string& path, KeyIds* ids);
    // Runs each statement with ?1 = path and ?2, ?3 the bounds of the paths inside it (a
    // statement that does not use them ignores them).
    LONG runOnPath(std::initializer_list<Statement> statements, const std::string& path);

    friend class RegistryTransaction;
    friend class RegistryReadBatch;

    RegistryLayout layout_;
    std::atomic<LONG> openError_{ERROR_SUCCESS};
    std::pair<std::string, std::string> problem_;
    mutable std::recursive_mutex mutex_;
    sqlite3* db_ = nullptr;
    // The files the connection was made on, each with the path that named it.
    std::vector<std::pair<std::string, FileIdentity>> files_;
    // Counts the connections made; KeyIds::generation names one of them.
    std::uint64_t generation_ = 0;
    // Counts the writes of this connection, kept or undone, which the databases' own versions
    // do not count.
    std::uint64_t writes_ = 0;
    // How many operations of the locking thread are running; only the outermost follows the
    // files, so that one call stats them once.
    int depth_ = 0;
    // How many RegistryReadBatch objects of the locking thread are alive, and whether the
    // read transaction open now is theirs.
    int batchDepth_ = 0;
    bool batchRead_ = false;
    // Counts the batches' read transactions; the one open now, when batchRead_, is the last.
    std::uint64_t batchReads_ = 0;
    // The key whose values, and the key whose subkeys, the batch's read transaction keeps;
    // none when it ends.
    KeptValues keptValues_;
    std::optional<KeptSubkeys> keptSubkeys_;
    // Whether under is a real database (not the empty stand-in), so lookups there are needed.
    bool underlaid_ = false;
    // What the last failed prepare said, for the Query that asked.
    int prepareError_ = 0;
    sqlite3_stmt* statements_[32] = {};
};

// The store that calls on HKEY_LOCAL_MACHINE use now (selectRegistry, or the default layout).
std::shared_ptr<RegistryStore> currentRegistryStore();

}  // namespace platform

#endif
