// Failures of the socket and stream classes. Thrown and caught by value; a handler works on a
// copy made by its own class's copy constructor. Copies of one IOException share its message
// through the message's reference count, so copying costs one addRef and the last copy to go
// frees the message.
//
// Every class here is an Object, and so a MemTracer: a handler for either catches them all.
#ifndef FENWIX_CORE_EXCEPTION_H
#define FENWIX_CORE_EXCEPTION_H

#include "core/Object.h"
#include "core/String.h"

#include <cstdint>

namespace core {

class Exception : public Object {};

class IOException : public Exception {
public:
    IOException() = default;
    // Keeps a heap copy of message.
    explicit IOException(String message);
    IOException(const IOException& other);
    IOException& operator=(const IOException& other);
    ~IOException() override;

    // Null when the exception was built without a message. Owned by the exception.
    const String* message() const { return message_; }

private:
    String* message_ = nullptr;
};

// The peer closed the connection or the data ended before a read got what it needed. Not an
// IOException: readers treat it as the normal end of a response.
class EOFException : public Exception {};

// A receive ran out of time.
class InterruptedIOException : public IOException {
public:
    explicit InterruptedIOException(std::int32_t bytesTransferred)
        : bytesTransferred_(bytesTransferred) {}

    std::int32_t bytesTransferred() const { return bytesTransferred_; }

private:
    std::int32_t bytesTransferred_;
};

}  // namespace core

#endif
