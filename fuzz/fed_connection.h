// A connection whose peer sent exactly the given bytes and then closed it: what a reader of the
// library sees of a server that answers with those bytes. The bytes go into one end of a
// connected socket pair, that end is closed, and the library's input stream reads the other end
// through ACE's stream, as it reads a real connection.
#ifndef FENWIX_FUZZ_FED_CONNECTION_H
#define FENWIX_FUZZ_FED_CONNECTION_H

#include "core/Socket.h"

#include <ace/SOCK_Stream.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fenwix_fuzz {

// Inputs up to this size fit into the socket's buffer, so writing them whole never blocks.
constexpr std::size_t kMaxFedBytes = 64 * 1024;

class FedConnection {
public:
    FedConnection(const std::uint8_t* data, std::size_t size) {
        int ends[2];
        if (size > kMaxFedBytes ||
            ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            std::abort();
        }
        const int buffer = 4 * static_cast<int>(kMaxFedBytes);
        ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
        while (size > 0) {
            const ssize_t sent = ::send(ends[1], data, size, MSG_NOSIGNAL);
            if (sent <= 0) {
                std::abort();
            }
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        ::close(ends[1]);
        stream_.set_handle(ends[0]);
        input_ = new core::SocketInputStream(&stream_, nullptr);
    }
    FedConnection(const FedConnection&) = delete;
    FedConnection& operator=(const FedConnection&) = delete;
    ~FedConnection() {
        core::releaseAndDelete(input_);
        stream_.close();
    }

    core::SocketInputStream& input() { return *input_; }

private:
    ACE_SOCK_Stream stream_;
    core::SocketInputStream* input_;
};

}  // namespace fenwix_fuzz

#endif
