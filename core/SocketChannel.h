// What a socket's streams send and receive through: the connection itself, or a channel laid on
// it (TLS) that turns the connection's bytes into the exchange's and back.
//
// Every call works without waiting on the non-blocking connection and says what it needs to go
// on: the streams do all waiting themselves, for the connection's readiness the channel names,
// within their limits and time-outs, so that a channel's bytes are as bounded in time as the
// connection's own.
#ifndef FENWIX_CORE_SOCKET_CHANNEL_H
#define FENWIX_CORE_SOCKET_CHANNEL_H

#include <cstddef>

class ACE_SOCK_Stream;

namespace core {

struct ChannelStep {
    enum Kind {
        // Done: bytes is how many were received or sent (above 0 for both).
        kMoved,
        // Nothing moved yet; call again once the connection is ready to read, or to send.
        kWantRead,
        kWantWrite,
        // The peer has closed or the channel failed: no byte moves any more.
        kEnded,
    };
    Kind kind;
    std::size_t bytes = 0;
};

class SocketChannel {
public:
    SocketChannel() = default;
    SocketChannel(const SocketChannel&) = delete;
    SocketChannel& operator=(const SocketChannel&) = delete;
    virtual ~SocketChannel() = default;

    // The channel's own opening exchange, as far as it goes without waiting: kMoved once the
    // channel carries bytes, kEnded when it cannot.
    virtual ChannelStep open() = 0;
    virtual ChannelStep receive(char* buffer, std::size_t n) = 0;
    virtual ChannelStep send(const char* buffer, std::size_t n) = 0;
    // Bytes the channel has received from the peer and not yet handed out.
    virtual std::size_t pending() const = 0;
};

// The connection itself: bytes go as they are, interrupted calls are made again.
class ConnectionChannel final : public SocketChannel {
public:
    explicit ConnectionChannel(ACE_SOCK_Stream* stream) : stream_(stream) {}

    ChannelStep open() override { return {ChannelStep::kMoved}; }
    ChannelStep receive(char* buffer, std::size_t n) override;
    ChannelStep send(const char* buffer, std::size_t n) override;
    std::size_t pending() const override { return 0; }

private:
    ACE_SOCK_Stream* stream_;
};

}  // namespace core

#endif
