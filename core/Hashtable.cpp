/*
 * Puts String-keyed tables and walks over them on top of one my_hash_map, which each Hashtable
 * creates and deletes. A walk is just a slot index into that map, moved by nextOccupied, with the
 * map's capacity marking the end. It reads the map directly, so changes to the table show up in a
 * walk under way.
 */
#include "core/Hashtable.h"

namespace core {
namespace {
constexpr std::uint32_t kInitialSize = 10;
constexpr float kLoadFactor = 0.5f;
}  // namespace

Enumeration::Enumeration(bool keys, const my_hash_map* map)
    : keys_(keys), map_(map), position_(map->size() != 0 ? 0 : map->capacity()) {}

bool Enumeration::hasMoreElements() {
    return map_->nextOccupied(position_) < map_->capacity();
}

Object* Enumeration::nextElement() {
    const std::uint32_t slot = map_->nextOccupied(position_);
    if (slot == map_->capacity()) {
        position_ = slot;
        return nullptr;
    }
    // Moved past the entry before it is handed out, so the caller may remove it without losing the
    // place.
    position_ = map_->nextOccupied(slot + 1);
    HashEntry* entry = map_->entryAt(slot);
    return keys_ ? new String(entry->key) : entry->value;
}

Hashtable::Hashtable() : map_(new my_hash_map(kInitialSize, kLoadFactor)) {}

Hashtable::~Hashtable() {
    delete map_;
}

void Hashtable::putAll(Hashtable* other) {
    for (std::uint32_t slot = other->map_->nextOccupied(0); slot < other->map_->capacity();
         slot = other->map_->nextOccupied(slot + 1)) {
        HashEntry* entry = other->map_->entryAt(slot);
        put(entry->key, entry->value);
    }
}

void Hashtable::put(const String& key, Object* value) {
    map_->insert(key, value);
}

Object* Hashtable::get(const String& key) {
    HashEntry* entry = map_->find(key);
    if (entry == nullptr || entry->value == nullptr) {
        return nullptr;
    }
    // The caller's own reference keeps the value alive if the entry is later replaced or removed.
    entry->value->addRef();
    return entry->value;
}

std::int32_t Hashtable::size() {
    return static_cast<std::int32_t>(map_->size());
}

void Hashtable::clear() {
    map_->clear();
}

bool Hashtable::remove(const String& key) {
    return map_->remove(key);
}

Enumeration* Hashtable::keys() {
    return new Enumeration(true, map_);
}

Enumeration* Hashtable::elements() {
    return new Enumeration(false, map_);
}

}  // namespace core
