#include "net/TlsChannel.h"

namespace net {
namespace {

// A session's step as a channel's; a read of nothing is the peer's close.
core::ChannelStep stepOf(platform::TlsSession::Step step, std::size_t bytes) {
    switch (step) {
        case platform::TlsSession::Step::done:
            return bytes > 0 ? core::ChannelStep{core::ChannelStep::kMoved, bytes}
                             : core::ChannelStep{core::ChannelStep::kEnded};
        case platform::TlsSession::Step::wantRead:
            return {core::ChannelStep::kWantRead};
        case platform::TlsSession::Step::wantWrite:
            return {core::ChannelStep::kWantWrite};
        case platform::TlsSession::Step::failed:
            break;
    }
    return {core::ChannelStep::kEnded};
}

}  // namespace

core::ChannelStep TlsChannel::open() {
    const platform::TlsSession::Step step = session_.handshake();
    return step == platform::TlsSession::Step::done ? core::ChannelStep{core::ChannelStep::kMoved}
                                                    : stepOf(step, 0);
}

core::ChannelStep TlsChannel::receive(char* buffer, std::size_t n) {
    std::size_t got = 0;
    const platform::TlsSession::Step step = session_.read(buffer, n, &got);
    return stepOf(step, got);
}

core::ChannelStep TlsChannel::send(const char* buffer, std::size_t n) {
    std::size_t sent = 0;
    const platform::TlsSession::Step step = session_.write(buffer, n, &sent);
    return stepOf(step, sent);
}

}  // namespace net
