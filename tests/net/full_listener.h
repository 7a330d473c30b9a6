// A loopback port whose listener accepts nothing and whose queue of waiting connections is full,
// so the system drops every further connection attempt unanswered: a connect to it neither
// succeeds nor fails until its own time-out.
#ifndef FENWIX_TESTS_NET_FULL_LISTENER_H
#define FENWIX_TESTS_NET_FULL_LISTENER_H

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace net_test {

class FullListener {
public:
    FullListener() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 0) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        // Fills the queue until an attempt stays unanswered.
        for (int i = 0; i < 8 && !full_; ++i) {
            const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            clients_.push_back(client);
            ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
            pollfd connecting{client, POLLOUT, 0};
            full_ = ::poll(&connecting, 1, 200) == 0;
        }
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    ~FullListener() {
        for (const int client : clients_) {
            ::close(client);
        }
        if (listener_ >= 0) {
            ::close(listener_);
        }
    }

    // False when this system answered every attempt; a test then cannot use the port.
    bool full() const { return full_; }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    bool full_ = false;
    std::vector<int> clients_;
};

}  // namespace net_test

#endif
