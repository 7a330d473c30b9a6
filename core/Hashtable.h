// A map from String keys to counted Object values: Hashtable, a thin Object around my_hash_map
// (core/my_hash_map.h), whose rules of keys, values, walk order and corruption it keeps; and
// Enumeration, a walk over its keys or values.
//
// Concurrency: none; a table shared between threads must not be used by two at once.
#ifndef FENWIX_CORE_HASHTABLE_H
#define FENWIX_CORE_HASHTABLE_H

#include "core/Object.h"
#include "core/String.h"
#include "core/my_hash_map.h"

#include <cstdint>

namespace core {

// Walks a table's keys or values in slot order. Not an Object: the Hashtable makes it with new
// and the caller deletes it. It holds no reference on the table, which must outlive it.
//
// Every step reads the table afresh, so removing the entry just returned leaves the rest of the
// walk intact. A change that rebuilds the table continues the walk at the same slot index of the
// new table, so entries may then be skipped or returned twice.
class Enumeration {
public:
    Enumeration(bool keys, const my_hash_map* map);
    Enumeration(const Enumeration&) = delete;
    Enumeration& operator=(const Enumeration&) = delete;

    virtual bool hasMoreElements();
    // Keys: a new heap String (count 1) that the caller must release and delete.
    // Values: the stored pointer, borrowed (no reference added; do not release it).
    // Null when the walk is over.
    virtual Object* nextElement();
    virtual ~Enumeration() = default;

private:
    bool keys_;
    const my_hash_map* map_;
    std::uint32_t position_;
};

class Hashtable : public Object {
public:
    // Capacity 16, threshold 8.
    Hashtable();
    Hashtable(const Hashtable&) = delete;
    Hashtable& operator=(const Hashtable&) = delete;
    ~Hashtable() override;

    // put of every entry of other, in other's slot order.
    virtual void putAll(Hashtable* other);
    // Replaces the value of a present key. The table references a non-null value; the caller
    // keeps its own reference.
    virtual void put(const String& key, Object* value);
    // The value with a reference added for the caller, who must release it; null when the key
    // is absent or its value is null.
    virtual Object* get(const String& key);
    virtual std::int32_t size();
    virtual void clear();
    virtual bool remove(const String& key);
    // New walks, owned by the caller.
    virtual Enumeration* keys();
    virtual Enumeration* elements();

    const my_hash_map& map() const { return *map_; }

private:
    my_hash_map* map_;
};

}  // namespace core

#endif
