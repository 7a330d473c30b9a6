// TLS laid under the library's HTTP: a socket channel (core/SocketChannel.h) whose bytes go
// through the system's TLS session (platform/TlsSession.h), so that requests, answers and every
// limit of an exchange are the same inside TLS as without it.
#ifndef FENWIX_NET_TLS_CHANNEL_H
#define FENWIX_NET_TLS_CHANNEL_H

#include "core/SocketChannel.h"
#include "platform/TlsSession.h"

#include <cstdint>
#include <string>

namespace net {

class TlsChannel final : public core::SocketChannel {
public:
    // On the connected socket's handle, for host; pinnedCa as platform::TlsSession takes it.
    TlsChannel(std::intptr_t socket, const std::string& host, const std::string& pinnedCa)
        : session_(socket, host, pinnedCa) {}

    core::ChannelStep open() override;
    core::ChannelStep receive(char* buffer, std::size_t n) override;
    core::ChannelStep send(const char* buffer, std::size_t n) override;
    std::size_t pending() const override { return session_.pending(); }

private:
    platform::TlsSession session_;
};

}  // namespace net

#endif
