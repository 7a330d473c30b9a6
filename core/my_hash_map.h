// The table behind Hashtable (core/Hashtable.h): my_hash_map, an open-addressing table with double
// hashing from String keys to counted Object values, each occupied slot a HashEntry.
//
// Keys are stored as copies; values are shared by reference count (the table holds one
// reference on each non-null value) and never copied.
//
// Walk order is the slot order of the current table. It follows from the hash, the probe
// sequence and the history of puts, removes and rebuilds, so the same history gives the same
// order on every run; callers and stored data may rely on it, so none of those may change.
//
// A table whose slot states are corrupted ends the process with a diagnostic (abort).
//
// Concurrency: none; a table shared between threads must not be used by two at once.
#ifndef FENWIX_CORE_MY_HASH_MAP_H
#define FENWIX_CORE_MY_HASH_MAP_H

#include "core/Object.h"
#include "core/String.h"

#include <cstdint>

namespace core {

// One occupied slot: a copy of the key and one reference on the value (which may be null).
class HashEntry : public Object {
public:
    HashEntry(const String& key, Object* value);
    HashEntry(const HashEntry&) = delete;
    HashEntry& operator=(const HashEntry&) = delete;
    ~HashEntry() override;

    String key;
    Object* value;
};

// The multiplicative string hash: h = h * 5 + c over the signed characters, then the
// fractional part of h times the golden ratio, scaled to (-1234567, 1234567).
struct StringHash {
    std::int32_t operator()(const String& key) const;
};

struct StringEqual {
    bool operator()(const String& a, const String& b) const { return a.equals(b); }
};

class my_hash_map {
public:
    enum SlotState : std::uint8_t { kEmpty = 0, kOccupied = 1, kDeleted = 2 };

    // Capacity is the smallest power of two not below requestedSize; the table is rebuilt twice
    // as large when an insertion finds count at threshold = capacity * loadFactor.
    my_hash_map(std::uint32_t requestedSize, float loadFactor);
    my_hash_map(const my_hash_map&) = delete;
    my_hash_map& operator=(const my_hash_map&) = delete;
    ~my_hash_map();

    // The entry stored under key, or null.
    HashEntry* find(const String& key) const;
    // Stores value under key: a new entry in a free slot, or a new entry in place of the old
    // one (which is deleted, releasing the old value). The table takes its own reference.
    void insert(const String& key, Object* value);
    // Marks the slot deleted and deletes its entry; false when the key is absent. Once more
    // than threshold removals have piled up the table is rebuilt at the same size.
    bool remove(const String& key);
    // Deletes every entry; the capacity stays.
    void clear();

    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t size() const { return count_; }
    std::uint32_t threshold() const { return threshold_; }
    std::uint32_t deletions() const { return deletions_; }

    // The first occupied slot at or after slot, or capacity() when there is none.
    std::uint32_t nextOccupied(std::uint32_t slot) const;
    // The entry of an occupied slot.
    HashEntry* entryAt(std::uint32_t slot) const { return entries_[slot]; }

private:
    // Tests reach the slot states through this to check the corruption diagnostics.
    friend struct HashMapCorrupter;

    void allocate(std::uint32_t requestedSize);
    void rebuild(std::uint32_t requestedSize);
    // The slot holding key, or capacity_ when it is absent. A corrupted slot state ends the
    // process with corruptMessage, or is passed over when that is null.
    std::uint32_t findSlot(const String& key, const char* corruptMessage) const;
    // The slot to place key in, or the slot already holding it.
    std::uint32_t insertSlot(const String& key, std::int32_t hash) const;

    float loadFactor_;
    std::uint32_t capacity_;
    std::uint32_t count_;
    std::uint32_t deletions_;
    std::uint32_t threshold_;
    HashEntry** entries_;
    std::uint8_t* states_;
    StringHash hash_;
    StringEqual equal_;
};

}  // namespace core

#endif
