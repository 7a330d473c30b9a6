// A loopback port whose listener accepts nothing and whose queue of waiting connections is full,
// so the system drops every further connection attempt unanswered: a connect to it neither
// succeeds nor fails until its own time-out.
#ifndef FENWIX_TESTS_NET_FULL_LISTENER_H
#define FENWIX_TESTS_NET_FULL_LISTENER_H

#include <ace/ACE.h>
#include <ace/INET_Addr.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <memory>
#include <vector>

namespace net_test {

class FullListener {
public:
    FullListener() {
        ACE_INET_Addr address(static_cast<u_short>(0), "127.0.0.1", AF_INET);
        if (listener_.open(address, 0, AF_INET, 0) != 0 || listener_.get_local_addr(address) != 0) {
            return;
        }
        port_ = address.get_port_number();
        // Fills the queue until an attempt stays unanswered. A zero time-out leaves each attempt
        // under way rather than waiting for it.
        ACE_SOCK_Connector connector;
        const ACE_Time_Value answerWithin(0, 200 * 1000);
        for (int i = 0; i < 8 && !full_; ++i) {
            clients_.push_back(std::make_unique<ACE_SOCK_Stream>());
            ACE_SOCK_Stream& client = *clients_.back();
            if (connector.connect(client, address, &ACE_Time_Value::zero) == 0) {
                continue;
            }
            full_ = client.get_handle() != ACE_INVALID_HANDLE &&
                    ACE::handle_timed_complete(client.get_handle(), &answerWithin) ==
                        ACE_INVALID_HANDLE &&
                    errno == ETIME;
        }
    }
    FullListener(const FullListener&) = delete;
    FullListener& operator=(const FullListener&) = delete;
    ~FullListener() {
        for (const auto& client : clients_) {
            client->close();
        }
        listener_.close();
    }

    // False when this system answered every attempt; a test then cannot use the port.
    bool full() const { return full_; }
    int port() const { return port_; }

private:
    ACE_SOCK_Acceptor listener_;
    int port_ = 0;
    bool full_ = false;
    std::vector<std::unique_ptr<ACE_SOCK_Stream>> clients_;
};

}  // namespace net_test

#endif
