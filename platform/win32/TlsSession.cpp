#include "platform/TlsSession.h"

namespace platform {

// No TLS on Windows yet: every session fails to open, so an exchange over TLS fails as a refused
// connection does, and nothing is sent in the clear in its place.
struct TlsSession::State {};

TlsSession::TlsSession(std::intptr_t, const std::string&, const std::string&) {}

TlsSession::~TlsSession() = default;

TlsSession::Step TlsSession::handshake() {
    return Step::failed;
}

TlsSession::Step TlsSession::read(char*, std::size_t, std::size_t* got) {
    *got = 0;
    return Step::failed;
}

TlsSession::Step TlsSession::write(const char*, std::size_t, std::size_t* sent) {
    *sent = 0;
    return Step::failed;
}

std::size_t TlsSession::pending() const {
    return 0;
}

}  // namespace platform
