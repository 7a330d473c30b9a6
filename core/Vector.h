// A growable array of counted Object references. The vector calls addRef on what it stores and
// releases what it drops (deleting it when that was the last reference). Null is never stored.
// Out-of-range indexes are ignored or answered with null.
//
// Concurrency: none; a vector shared between threads must not be used by two at once.
#ifndef FENWIX_CORE_VECTOR_H
#define FENWIX_CORE_VECTOR_H

#include "core/Object.h"

#include <cstdint>

namespace core {

class Vector : public Object {
public:
    // Capacity 10; each time the array is full it grows by 10 slots.
    Vector();
    Vector(const Vector&) = delete;
    Vector& operator=(const Vector&) = delete;
    ~Vector() override;

    // Ignored for a null element or an index outside 0..size(); index size() appends.
    virtual void insert(std::int32_t index, Object* element);
    virtual void add(Object* element);
    // Capacity stays.
    virtual void removeAll();
    virtual std::int32_t size();
    // The element with a reference added for the caller, who must release it; null when the
    // index is out of range.
    virtual Object* elementAt(std::int32_t index);
    // Scans upward and removes every position holding that very object, going on after each
    // removal at the next position: of two adjacent occurrences only the first goes.
    virtual void removeElement(Object* element);
    virtual void removeAt(std::int32_t index);
    virtual void ensureCapacity(std::int32_t n);
    // Pointer identity; false for null.
    virtual bool contains(Object* element);

    std::int32_t capacity() const { return capacity_; }

private:
    std::int32_t count_;
    std::int32_t capacity_;
    Object** elements_;
};

}  // namespace core

#endif
