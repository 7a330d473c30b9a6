// The client end for tests that talk to a ScriptedServer through core::Socket.
#ifndef FENWIX_TESTS_NET_CLIENT_H
#define FENWIX_TESTS_NET_CLIENT_H

#include "core/Socket.h"
#include "tests/support/ScriptedServer.h"

#include <stdexcept>
#include <string>

namespace net_test {

inline std::string text(const core::String& s) {
    return std::string(s.c_str(), s.length());
}

// A socket connected to the scripted server and its two streams, closed and handed back when
// the client goes. A failed connection becomes a standard exception, so that the test report
// shows its message.
class Client {
public:
    explicit Client(const fenwix_test::ScriptedServer& server) {
        try {
            socket_ = new core::Socket("127.0.0.1", server.port());
        } catch (const core::IOException& e) {
            throw std::runtime_error("cannot connect to the scripted server: " +
                                     (e.message() != nullptr ? text(*e.message()) : ""));
        }
        in_ = socket_->getInputStream();
        out_ = socket_->getOutputStream();
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    ~Client() {
        socket_->close();
        core::releaseAndDelete(in_);
        core::releaseAndDelete(out_);
        core::releaseAndDelete(socket_);
    }

    core::Socket& socket() { return *socket_; }
    core::SocketInputStream& in() { return *in_; }
    core::SocketOutputStream& out() { return *out_; }

private:
    core::Socket* socket_ = nullptr;
    core::SocketInputStream* in_ = nullptr;
    core::SocketOutputStream* out_ = nullptr;
};

}  // namespace net_test

#endif
