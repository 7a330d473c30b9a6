#include "core/Vector.h"

#include <algorithm>

namespace core {

namespace {
constexpr std::int32_t kGrowth = 10;
}

Vector::Vector() : count_(0), capacity_(kGrowth), elements_(new Object*[kGrowth]) {}

Vector::~Vector() {
    removeAll();
    delete[] elements_;
}

void Vector::insert(std::int32_t index, Object* element) {
    if (element == nullptr || index < 0 || index > count_) {
        return;
    }
    if (count_ == capacity_) {
        ensureCapacity(capacity_ + kGrowth);
    }
    std::copy_backward(elements_ + index, elements_ + count_, elements_ + count_ + 1);
    elements_[index] = element;
    ++count_;
    element->addRef();
}

void Vector::add(Object* element) {
    insert(count_, element);
}

void Vector::removeAll() {
    // Count first: a destructor run by a release must not see the elements it is dropping.
    const std::int32_t dropped = count_;
    count_ = 0;
    for (std::int32_t i = 0; i < dropped; ++i) {
        releaseAndDelete(elements_[i]);
    }
}

std::int32_t Vector::size() {
    return count_;
}

Object* Vector::elementAt(std::int32_t index) {
    if (index < 0 || index >= count_) {
        return nullptr;
    }
    elements_[index]->addRef();
    return elements_[index];
}

void Vector::removeElement(Object* element) {
    for (std::int32_t i = 0; i < count_; ++i) {
        if (elements_[i] == element) {
            removeAt(i);
        }
    }
}

void Vector::removeAt(std::int32_t index) {
    if (index < 0 || index >= count_) {
        return;
    }
    Object* dropped = elements_[index];
    std::copy(elements_ + index + 1, elements_ + count_, elements_ + index);
    --count_;
    releaseAndDelete(dropped);
}

void Vector::ensureCapacity(std::int32_t n) {
    if (n <= capacity_) {
        return;
    }
    Object** grown = new Object*[n];
    std::copy(elements_, elements_ + count_, grown);
    delete[] elements_;
    elements_ = grown;
    capacity_ = n;
}

bool Vector::contains(Object* element) {
    return element != nullptr &&
           std::find(elements_, elements_ + count_, element) != elements_ + count_;
}

}  // namespace core
