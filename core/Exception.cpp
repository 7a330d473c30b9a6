/*
 * Keeps the shared message's reference count right while exceptions are copied, assigned and
 * destroyed.
 */
#include "core/Exception.h"

#include <utility>

namespace core {

IOException::IOException(String message) : message_(new String(std::move(message))) {}

IOException::IOException(const IOException& other) : Exception(other), message_(other.message_) {
    if (message_ != nullptr) {
        message_->addRef();
    }
}

IOException& IOException::operator=(const IOException& other) {
    // The new reference is taken before the old one is dropped, so self-assignment cannot delete
    // the message.
    if (other.message_ != nullptr) {
        other.message_->addRef();
    }
    releaseAndDelete(message_);
    message_ = other.message_;
    return *this;
}

IOException::~IOException() {
    releaseAndDelete(message_);
    message_ = nullptr;
}

}  // namespace core
