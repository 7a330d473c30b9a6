// One HTTP exchange's connection: made by connect, closed and released on every path when the
// exchange goes out of scope, so no failed exchange leaves a connection open.
//
// Every exchange has a deadline for the whole, from its start: its caller's, or by default
// limits().exchange. Connecting gives up after limits().connect, and once connected no read or
// write waits longer than limits().idle for progress; a read that runs out of time throws
// InterruptedIOException, which ends the exchange as a peer that closed does.
//
// A secure Url's exchange goes through TLS: its handshake is part of connecting, within the same
// limits as the bytes after it (no byte waited for longer than limits().idle, nothing past the
// deadline), and a handshake or a certificate that fails fails the connection.
#ifndef FENWIX_NET_EXCHANGE_H
#define FENWIX_NET_EXCHANGE_H

#include "core/Socket.h"
#include "net/Http.h"

#include <string>

namespace net {

class Exchange {
public:
    // Where get() came: to the answer's head, or to where it failed.
    enum class Got { head, noConnection, noAnswer };

    Exchange();
    explicit Exchange(Deadline deadline);
    Exchange(const Exchange&) = delete;
    Exchange& operator=(const Exchange&) = delete;
    ~Exchange();

    // False when the host cannot be resolved or the connection fails or takes too long. For a
    // secure url the certificate must chain to the system's roots, or with pinnedCa to its
    // certificates alone (platform/TlsSession.h).
    bool connect(const Url& url, const std::string& pinnedCa = std::string());
    // Writes the whole request in one write.
    void send(const core::String& request);
    // Connects as connect() does, sends a GET of url's path and reads the answer's head into
    // head. The body is left on input(), for the caller to read within its own limits.
    Got get(const Url& url, ResponseHead* head, const std::string& pinnedCa = std::string());
    core::SocketInputStream& input() { return *input_; }

private:
    Deadline deadline_;
    core::Socket* socket_ = nullptr;
    core::SocketInputStream* input_ = nullptr;
    core::SocketOutputStream* output_ = nullptr;
};

}  // namespace net

#endif
