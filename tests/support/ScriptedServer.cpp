#include "tests/support/ScriptedServer.h"

#include <ace/ACE.h>
#include <ace/INET_Addr.h>
#include <ace/OS_NS_fcntl.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Acceptor.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fenwix_test {
namespace {

#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0;
#endif

// How long a wait on a socket goes without looking for the destructor's wake-up.
constexpr std::chrono::milliseconds kSlice(10);

bool retryable(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// True once text holds a whole request head and as many body bytes as it announces.
bool requestComplete(const std::string& text) {
    const std::size_t headEnd = text.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        return false;
    }
    std::size_t bodyLength = 0;
    for (std::size_t line = 0; line < headEnd;) {
        std::size_t end = text.find("\r\n", line);
        std::string name;
        for (std::size_t i = line; i < end && i < line + 15; ++i) {
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        }
        if (name == "content-length:") {
            bodyLength = std::strtoul(text.c_str() + line + 15, nullptr, 10);
        }
        line = end + 2;
    }
    return text.size() >= headEnd + 4 + bodyLength;
}

[[noreturn]] void fail(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// The test's sockets stay with the test: a program it starts (a death test's copy of itself, a
// server) must not hold a connection open after the server has closed it.
void keepFromChildren(ACE_HANDLE handle) {
#ifdef ACE_WIN32
    ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, 0);
#else
    ACE_OS::fcntl(handle, F_SETFD, FD_CLOEXEC);
#endif
}

ACE_INET_Addr loopback() {
    return ACE_INET_Addr(static_cast<u_short>(0), "127.0.0.1", AF_INET);
}

}  // namespace

Reply Reply::bytes(std::string answer) {
    return Reply(std::move(answer));
}

Reply Reply::closeAtOnce() {
    return bytes("").withoutReading();
}

Reply Reply::never() {
    return bytes("").holdingOpen();
}

Reply Reply::chunked(std::string head, const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
        head.append(size).append(chunk).append("\r\n");
    }
    return bytes(head.append("0\r\n\r\n"));
}

Reply Reply::slowly(std::chrono::milliseconds gap) const {
    Reply reply = *this;
    reply.gap_ = gap;
    return reply;
}

Reply Reply::cutAt(std::vector<std::size_t> offsets, std::chrono::milliseconds gap) const {
    Reply reply = *this;
    reply.cuts_ = std::move(offsets);
    reply.cutGap_ = gap;
    return reply;
}

Reply Reply::withoutReading() const {
    Reply reply = *this;
    reply.read_ = Read::nothing;
    return reply;
}

Reply Reply::readingToEnd() const {
    Reply reply = *this;
    reply.read_ = Read::toEnd;
    return reply;
}

Reply Reply::holdingOpen() const {
    Reply reply = *this;
    reply.after_ = After::holdOpen;
    return reply;
}

Reply Reply::awaitingClose() const {
    Reply reply = *this;
    reply.after_ = After::awaitClose;
    return reply;
}

int refusedPort() {
    const ACE_HANDLE handle = ACE_OS::socket(AF_INET, SOCK_STREAM, 0);
    ACE_INET_Addr address = loopback();
    int length = address.get_size();
    const bool bound =
        handle != ACE_INVALID_HANDLE &&
        ACE_OS::bind(handle, static_cast<sockaddr*>(address.get_addr()), length) == 0 &&
        ACE_OS::getsockname(handle, static_cast<sockaddr*>(address.get_addr()), &length) == 0;
    const int error = errno;
    if (handle != ACE_INVALID_HANDLE) {
        ACE_OS::closesocket(handle);
    }
    if (!bound) {
        errno = error;
        fail("port for refused connections");
    }
    return address.get_port_number();
}

bool unreadCloseResets() {
    static const bool resets = [] {
        ACE_SOCK_Acceptor listener;
        ACE_INET_Addr address;
        ACE_SOCK_Connector connector;
        ACE_SOCK_Stream client;
        ACE_SOCK_Stream server;
        ACE_Time_Value limit(5);
        const bool connected = listener.open(loopback(), 0, AF_INET, 1) == 0 &&
                               listener.get_local_addr(address) == 0 &&
                               connector.connect(client, address, &limit) == 0 &&
                               listener.accept(server, nullptr, &limit) == 0;
        if (!connected) {
            fail("connection to find out how unread closes end");
        }
        char byte = 'x';
        const bool sent = server.send_n(&byte, 1) == 1;
        // The byte must have arrived before the close for the close to find it unread.
        const bool arrived = sent && ACE::handle_read_ready(client.get_handle(), &limit) > 0;
        client.close();
        const bool ended = arrived && ACE::handle_read_ready(server.get_handle(), &limit) > 0;
        const ssize_t got = ended ? server.recv(&byte, 1) : 1;
        const bool reset = got < 0 && errno == ECONNRESET;
        server.close();
        listener.close();
        return reset;
    }();
    return resets;
}

ScriptedServer::ScriptedServer(std::vector<Reply> script)
    : script_(std::move(script)), listener_(std::make_unique<ACE_SOCK_Acceptor>()) {
    // Non-blocking throughout: every wait goes through wait(), which also looks for the
    // destructor's wake-up, so the destructor can always end the thread.
    ACE_INET_Addr address;
    if (listener_->open(loopback(), 0, AF_INET, 16) != 0 || listener_->enable(ACE_NONBLOCK) != 0 ||
        listener_->get_local_addr(address) != 0) {
        const int error = errno;
        listener_->close();
        errno = error;
        fail("listening socket");
    }
    keepFromChildren(listener_->get_handle());
    port_ = address.get_port_number();
    thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
    listener_->close();
}

std::vector<std::string> ScriptedServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> requests;
    for (const Seen& seen : seen_) {
        requests.push_back(seen.request);
    }
    return requests;
}

std::vector<Seen> ScriptedServer::seen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
}

bool ScriptedServer::waitForServed(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [&] { return served_ >= count; });
}

void ScriptedServer::run() {
    for (std::size_t index = 0;;) {
        if (wait(*listener_, Ready::toRead) != Wait::ready) {
            return;
        }
        ACE_SOCK_Stream connection;
        if (listener_->accept(connection) != 0) {
            continue;
        }
        keepFromChildren(connection.get_handle());
        connection.enable(ACE_NONBLOCK);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.emplace_back();
        }
        if (index < script_.size()) {
            serve(connection, script_[index], index);
        } else {
            connection.close();
            finish(index);
        }
        ++index;
    }
}

void ScriptedServer::serve(ACE_SOCK_Stream& connection, const Reply& reply, std::size_t index) {
    if (reply.read_ != Reply::Read::nothing) {
        readRequest(connection, reply.read_, index);
    }
    if (send(connection, reply)) {
        if (reply.after_ == Reply::After::holdOpen) {
            finish(index);
            pause();
            connection.close();
            return;
        }
        if (reply.after_ == Reply::After::awaitClose) {
            awaitClose(connection, index);
        }
    }
    connection.close();
    finish(index);
}

void ScriptedServer::readRequest(ACE_SOCK_Stream& connection, Reply::Read how, std::size_t index) {
    std::string received;
    char buffer[4096];
    while (how == Reply::Read::toEnd || !requestComplete(received)) {
        if (wait(connection, Ready::toRead) != Wait::ready) {
            return;
        }
        const ssize_t n = ACE_OS::recv(connection.get_handle(), buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            std::lock_guard<std::mutex> lock(mutex_);
            seen_[index].request.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || !retryable(errno)) {
            return;
        }
    }
}

bool ScriptedServer::send(ACE_SOCK_Stream& connection, const Reply& reply) {
    const std::string& answer = reply.answer_;
    const bool slow = reply.gap_.count() > 0;
    auto nextCut = reply.cuts_.begin();
    for (std::size_t sent = 0; sent < answer.size();) {
        if (slow && pause(reply.gap_) == Wait::stopping) {
            return false;
        }
        // Each cut is paused at once, also when a short send stops right before it.
        for (; nextCut != reply.cuts_.end() && *nextCut <= sent; ++nextCut) {
            if (*nextCut == sent && sent > 0 && pause(reply.cutGap_) == Wait::stopping) {
                return false;
            }
        }
        const std::size_t end = nextCut != reply.cuts_.end() ? *nextCut : answer.size();
        const std::size_t size = slow ? 1 : end - sent;
        const ssize_t n =
            ACE_OS::send(connection.get_handle(), answer.data() + sent, size, kNoSignal);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (!retryable(errno) || wait(connection, Ready::toWrite) != Wait::ready) {
            return false;
        }
    }
    return true;
}

void ScriptedServer::awaitClose(ACE_SOCK_Stream& connection, std::size_t index) {
    char buffer[4096];
    for (;;) {
        if (wait(connection, Ready::toRead) != Wait::ready) {
            return;
        }
        const ssize_t n = ACE_OS::recv(connection.get_handle(), buffer, sizeof buffer, 0);
        const int error = errno;
        if (n == 0) {
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (n > 0) {
            seen_[index].request.append(buffer, static_cast<std::size_t>(n));
        } else if (!retryable(error)) {
            seen_[index].answerLeftUnread = error == ECONNRESET;
            return;
        }
    }
}

void ScriptedServer::finish(std::size_t index) {
    std::lock_guard<std::mutex> lock(mutex_);
    served_ = index + 1;
    changed_.notify_all();
}

ScriptedServer::Wait ScriptedServer::wait(const ACE_IPC_SAP& socket, Ready how,
                                          std::chrono::milliseconds limit) const {
    using Clock = std::chrono::steady_clock;
    const bool limited = limit != std::chrono::milliseconds::max();
    const Clock::time_point end = limited ? Clock::now() + limit : Clock::time_point::max();
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) {
                return Wait::stopping;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left <= std::chrono::milliseconds::zero()) {
            return Wait::timedOut;
        }
        const std::chrono::milliseconds slice = std::min(left, kSlice);
        const ACE_Time_Value length(0, static_cast<suseconds_t>(slice.count() * 1000));
        const int ready = ACE::handle_ready(socket.get_handle(), &length, how == Ready::toRead,
                                            how == Ready::toWrite, false);
        if (ready > 0) {
            return Wait::ready;
        }
        if (errno != ETIME && errno != EINTR) {
            return Wait::stopping;
        }
    }
}

ScriptedServer::Wait ScriptedServer::pause(std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto stopping = [this] { return stopping_; };
    if (limit == std::chrono::milliseconds::max()) {
        changed_.wait(lock, stopping);
        return Wait::stopping;
    }
    return changed_.wait_for(lock, limit, stopping) ? Wait::stopping : Wait::timedOut;
}

}  // namespace fenwix_test
