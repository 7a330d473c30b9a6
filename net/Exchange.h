// One HTTP exchange's connection: made by connect, closed and released on every path when the
// exchange goes out of scope, so no failed exchange leaves a connection open.
#ifndef FENWIX_NET_EXCHANGE_H
#define FENWIX_NET_EXCHANGE_H

#include "core/Socket.h"
#include "net/Http.h"

#include <memory>

namespace net {

// A body held whole, in memory of its own.
struct BodyRelease {
    std::size_t size;
    void operator()(char* bytes) const;
};
using Body = std::unique_ptr<char, BodyRelease>;

class Exchange {
public:
    Exchange() = default;
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    // False when the host cannot be resolved or the connection fails; error then holds the
    // IOException.
    bool connect(const Url& url, core::IOException* error = nullptr);
    // Writes the whole request in one write.
    void send(const core::String& request);
    core::SocketInputStream& input() { return *input_; }
    // Reads a body of length > 0 bytes whole. Null when the buffer cannot be had (nothing is
    // read then); EOFException when the body ends early.
    Body readBody(int length);

private:
    core::Socket* socket_ = nullptr;
    core::SocketInputStream* input_ = nullptr;
    core::SocketOutputStream* output_ = nullptr;
};

}  // namespace net

#endif
