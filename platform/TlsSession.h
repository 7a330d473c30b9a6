// A TLS client session on a connected socket, through the system's own TLS: OpenSSL's libssl on
// Linux (TLS 1.2 and 1.3), SChannel on Windows (TLS 1.2).
//
// The peer's certificate is checked as a browser does: its chain must end at a trusted root
// and be within its dates, and it must be for host (a name, matched against the certificate's
// names as the system's rules match them, and also sent as the server name; or a dotted
// address, matched against its IP address entries). The trusted roots are the system's (on Linux
// OpenSSL's default locations, which SSL_CERT_FILE and SSL_CERT_DIR change; on Windows the
// certificate stores' trusted roots), or, when pinnedCa is given, only the certificates it
// holds: PEM text (it starts with "-----BEGIN") or the path of a PEM file. Revocation is not
// asked for. TLS 1.2 is the oldest version spoken.
//
// The session never waits: each step says what the connection must be ready for before it is
// taken again, and the caller waits, within its own limits. Bytes go straight to and from the
// socket, without SIGPIPE. One thread at a time.
#ifndef FENWIX_PLATFORM_TLS_SESSION_H
#define FENWIX_PLATFORM_TLS_SESSION_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class TlsSession {
public:
    enum class Step {
        // Done: the handshake is over, or bytes moved (their count is given; 0 when a read
        // found that the peer has closed the session).
        done,
        // Take the step again once the socket is ready to read, or to send.
        wantRead,
        wantWrite,
        // The handshake or the certificate's check failed, or the session broke: no byte
        // moves any more.
        failed,
    };

    // socket: the system's handle of the connected, non-blocking socket, which stays the
    // caller's. Nothing is sent yet.
    TlsSession(std::intptr_t socket, const std::string& host, const std::string& pinnedCa);
    ~TlsSession();
    TlsSession(const TlsSession&) = delete;
    TlsSession& operator=(const TlsSession&) = delete;

    Step handshake();
    Step read(char* buffer, std::size_t n, std::size_t* got);
    Step write(const char* buffer, std::size_t n, std::size_t* sent);
    // Bytes received and decrypted that no read has taken yet.
    std::size_t pending() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace platform

#endif
