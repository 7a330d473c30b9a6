#include "tests/support/ScriptedServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace fenwix_test {
namespace {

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
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    const int error = errno;
    if (fd >= 0) {
        ::close(fd);
    }
    if (!bound) {
        errno = error;
        fail("port for refused connections");
    }
    return ntohs(address.sin_port);
}

ScriptedServer::ScriptedServer(std::vector<Reply> script) : script_(std::move(script)) {
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        fail("pipe2");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    // Non-blocking throughout: every wait goes through poll together with the wake-up pipe, so
    // the destructor can always end the thread.
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        const int error = errno;
        if (listener_ >= 0) {
            ::close(listener_);
        }
        ::close(wakeRead_);
        ::close(wakeWrite_);
        errno = error;
        fail("listening socket");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

ScriptedServer::~ScriptedServer() {
    // Never read: the pipe stays readable, so every later wait sees it too.
    const char byte = 0;
    while (::write(wakeWrite_, &byte, 1) < 0 && errno == EINTR) {
    }
    thread_.join();
    ::close(listener_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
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
        if (wait(listener_, POLLIN, -1) != Wait::ready) {
            return;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            seen_.emplace_back();
        }
        if (index < script_.size()) {
            serve(connection, script_[index], index);
        } else {
            ::close(connection);
            finish(index);
        }
        ++index;
    }
}

void ScriptedServer::serve(int connection, const Reply& reply, std::size_t index) {
    if (reply.read_ != Reply::Read::nothing) {
        readRequest(connection, reply.read_, index);
    }
    if (send(connection, reply)) {
        if (reply.after_ == Reply::After::holdOpen) {
            finish(index);
            wait(-1, 0, -1);
            ::close(connection);
            return;
        }
        if (reply.after_ == Reply::After::awaitClose) {
            awaitClose(connection, index);
        }
    }
    ::close(connection);
    finish(index);
}

void ScriptedServer::readRequest(int connection, Reply::Read how, std::size_t index) {
    std::string received;
    char buffer[4096];
    while (how == Reply::Read::toEnd || !requestComplete(received)) {
        if (wait(connection, POLLIN, -1) != Wait::ready) {
            return;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n > 0) {
            received.append(buffer, static_cast<std::size_t>(n));
            std::lock_guard<std::mutex> lock(mutex_);
            seen_[index].request.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || !retryable(errno)) {
            return;
        }
    }
}

bool ScriptedServer::send(int connection, const Reply& reply) {
    const std::string& answer = reply.answer_;
    const bool slow = reply.gap_.count() > 0;
    for (std::size_t sent = 0; sent < answer.size();) {
        if (slow && wait(-1, 0, static_cast<int>(reply.gap_.count())) == Wait::stopping) {
            return false;
        }
        const std::size_t size = slow ? 1 : answer.size() - sent;
        const ssize_t n = ::send(connection, answer.data() + sent, size, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (!retryable(errno) || wait(connection, POLLOUT, -1) != Wait::ready) {
            return false;
        }
    }
    return true;
}

void ScriptedServer::awaitClose(int connection, std::size_t index) {
    char buffer[4096];
    for (;;) {
        if (wait(connection, POLLIN, -1) != Wait::ready) {
            return;
        }
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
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

ScriptedServer::Wait ScriptedServer::wait(int fd, short events, int timeoutMs) const {
    pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {fd, events, 0}};
    for (;;) {
        const int ready = ::poll(fds, fd < 0 ? 1 : 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0 || fds[0].revents != 0) {
            return Wait::stopping;
        }
        return ready == 0 ? Wait::timedOut : Wait::ready;
    }
}

}  // namespace fenwix_test
