#include "core/my_hash_map.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace core {
namespace {

// The smallest power of two not below requested, counting up from 1.
std::uint32_t capacityFor(std::uint32_t requested) {
    std::uint32_t capacity = 1;
    while (capacity < requested && capacity < (1u << 31)) {
        capacity <<= 1;
    }
    return capacity;
}

[[noreturn]] void corrupted(const char* message) {
    std::fputs(message, stderr);
    std::abort();
}

// Double hashing: the step is odd and the capacity a power of two, so capacity probes visit
// every slot once.
class Probe {
public:
    Probe(std::int32_t hash, std::uint32_t capacity)
        : mask_(capacity - 1),
          slot_(static_cast<std::uint32_t>(hash) & mask_),
          step_(2u * static_cast<std::uint32_t>(hash) + 1u) {}

    std::uint32_t slot() const { return slot_; }
    void next() { slot_ = (slot_ + step_) & mask_; }

private:
    std::uint32_t mask_;
    std::uint32_t slot_;
    std::uint32_t step_;
};

}  // namespace

HashEntry::HashEntry(const String& key, Object* value) : key(key), value(value) {
    if (value != nullptr) {
        value->addRef();
    }
}

HashEntry::~HashEntry() {
    releaseAndDelete(value);
}

std::int32_t StringHash::operator()(const String& key) const {
    std::uint32_t h = 0;
    for (std::uint32_t i = 0; i < key.length(); ++i) {
        h = h * 5u + static_cast<std::uint32_t>(
                         static_cast<std::int32_t>(static_cast<signed char>(key.c_str()[i])));
    }
    const double x = static_cast<std::int32_t>(h) * 0.6180339887;
    const double fraction = x - std::trunc(x);
    return static_cast<std::int32_t>(fraction * 1234567.0);
}

my_hash_map::my_hash_map(std::uint32_t requestedSize, float loadFactor) : loadFactor_(loadFactor) {
    allocate(requestedSize);
}

my_hash_map::~my_hash_map() {
    clear();
    delete[] entries_;
    delete[] states_;
}

void my_hash_map::allocate(std::uint32_t requestedSize) {
    capacity_ = capacityFor(requestedSize);
    entries_ = new HashEntry*[capacity_];
    states_ = new std::uint8_t[capacity_]();
    count_ = 0;
    deletions_ = 0;
    threshold_ = static_cast<std::uint32_t>(static_cast<float>(capacity_) * loadFactor_);
}

void my_hash_map::rebuild(std::uint32_t requestedSize) {
    HashEntry** const oldEntries = entries_;
    std::uint8_t* const oldStates = states_;
    const std::uint32_t oldCapacity = capacity_;
    allocate(requestedSize);
    // The entries move over whole: the same keys and values in the same order as putting
    // each again, without taking and dropping a reference per value.
    for (std::uint32_t i = 0; i < oldCapacity; ++i) {
        if (oldStates[i] == kOccupied) {
            HashEntry* entry = oldEntries[i];
            const std::uint32_t slot = insertSlot(entry->key, hash_(entry->key));
            entries_[slot] = entry;
            states_[slot] = kOccupied;
            ++count_;
        }
    }
    delete[] oldEntries;
    delete[] oldStates;
}

std::uint32_t my_hash_map::findSlot(const String& key, const char* corruptMessage) const {
    Probe probe(hash_(key), capacity_);
    for (std::uint32_t n = 0; n < capacity_; ++n, probe.next()) {
        const std::uint32_t i = probe.slot();
        switch (states_[i]) {
            case kEmpty:
                return capacity_;
            case kOccupied:
                if (equal_(entries_[i]->key, key)) {
                    return i;
                }
                break;
            case kDeleted:
                break;
            default:
                if (corruptMessage != nullptr) {
                    corrupted(corruptMessage);
                }
        }
    }
    return capacity_;
}

std::uint32_t my_hash_map::insertSlot(const String& key, std::int32_t hash) const {
    Probe probe(hash, capacity_);
    std::uint32_t firstDeleted = capacity_;
    for (std::uint32_t n = 0; n < capacity_; ++n, probe.next()) {
        const std::uint32_t i = probe.slot();
        switch (states_[i]) {
            case kEmpty:
                return firstDeleted != capacity_ ? firstDeleted : i;
            case kOccupied:
                if (equal_(entries_[i]->key, key)) {
                    return i;
                }
                break;
            case kDeleted:
                if (firstDeleted == capacity_) {
                    firstDeleted = i;
                }
                break;
            default:
                corrupted(n == 0 ? "Wrong Status in my_hash_map::insert(...)"
                                 : "Wrong Status in my_hash_map::Insert");
        }
    }
    // Below the threshold an empty slot always exists; a table of only deleted and occupied
    // slots still has a deleted one to reuse.
    return firstDeleted;
}

HashEntry* my_hash_map::find(const String& key) const {
    const std::uint32_t slot = findSlot(key, nullptr);
    return slot == capacity_ ? nullptr : entries_[slot];
}

void my_hash_map::insert(const String& key, Object* value) {
    if (count_ >= threshold_) {
        rebuild(static_cast<std::uint32_t>(static_cast<float>(capacity_) / loadFactor_));
    }
    const std::uint32_t slot = insertSlot(key, hash_(key));
    auto* entry = new HashEntry(key, value);
    if (states_[slot] == kOccupied) {
        delete std::exchange(entries_[slot], entry);
        return;
    }
    entries_[slot] = entry;
    states_[slot] = kOccupied;
    ++count_;
}

bool my_hash_map::remove(const String& key) {
    const std::uint32_t slot = findSlot(key, "Wrong type in my_hash_map::Delete");
    if (slot == capacity_) {
        return false;
    }
    states_[slot] = kDeleted;
    delete entries_[slot];
    --count_;
    ++deletions_;
    if (deletions_ > threshold_) {
        rebuild(capacity_);
    }
    return true;
}

void my_hash_map::clear() {
    for (std::uint32_t i = 0; i < capacity_; ++i) {
        if (states_[i] == kOccupied) {
            delete entries_[i];
        }
        states_[i] = kEmpty;
    }
    count_ = 0;
    deletions_ = 0;
}

std::uint32_t my_hash_map::nextOccupied(std::uint32_t slot) const {
    while (slot < capacity_ && states_[slot] != kOccupied) {
        ++slot;
    }
    return slot < capacity_ ? slot : capacity_;
}

}  // namespace core
