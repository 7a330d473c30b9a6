#include "core/Socket.h"

#include <ace/ACE.h>
#include <ace/INET_Addr.h>
#include <ace/OS_NS_sys_socket.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

namespace core {
namespace {

// Sending to a peer that has gone must not end the game with SIGPIPE; a system without that
// signal has no such flag and needs none.
#ifdef MSG_NOSIGNAL
constexpr int kNoSignal = MSG_NOSIGNAL;
#else
constexpr int kNoSignal = 0;
#endif

using std::chrono::microseconds;

// A time-out of ms milliseconds, or none for 0 and less.
ACE_Time_Value* timeoutOf(int ms) {
    return ms > 0 ? new ACE_Time_Value(ms / 1000, (ms % 1000) * 1000) : nullptr;
}

ACE_Time_Value timeValueOf(microseconds length) {
    return ACE_Time_Value(static_cast<time_t>(length.count() / 1000000),
                          static_cast<suseconds_t>(length.count() % 1000000));
}

microseconds untilDeadline(SteadyTime deadline) {
    return std::max(microseconds::zero(), std::chrono::duration_cast<microseconds>(
                                              deadline - std::chrono::steady_clock::now()));
}

// What the next wait may last under the limits and, when given, a time-out.
struct Wait {
    // False: the wait may last as long as it takes.
    bool limited = false;
    // False: the deadline has passed, so not even a look without waiting is allowed.
    bool allowed = true;
    ACE_Time_Value length;
};

Wait nextWait(const WaitLimits& limits, const ACE_Time_Value* timeout) {
    Wait wait;
    microseconds longest = microseconds::max();
    if (limits.idle > std::chrono::milliseconds::zero()) {
        wait.limited = true;
        longest = limits.idle;
    }
    if (limits.deadline != SteadyTime::max()) {
        wait.limited = true;
        const microseconds left = untilDeadline(limits.deadline);
        wait.allowed = left > microseconds::zero();
        longest = std::min(longest, left);
    }
    if (timeout != nullptr) {
        wait.limited = true;
        longest = std::min(longest, microseconds(timeout->sec() * 1000000 + timeout->usec()));
    }
    if (wait.limited) {
        wait.length = timeValueOf(longest);
    }
    return wait;
}

// A call on the non-blocking connection that found no bytes, or no room, yet; Windows' error
// for it is EWOULDBLOCK in ACE's terms.
bool wouldBlock() {
    return errno == EWOULDBLOCK || errno == EAGAIN;
}

// A wait of ACE's that ended because its time was up rather than by an error.
bool timedOut(int result) {
    return result == 0 || (result < 0 && errno == ETIME);
}

// Waits within wait until handle is ready for what a channel's step asked for: ACE's result.
int awaitReady(ACE_HANDLE handle, ChannelStep::Kind awaited, const Wait& wait) {
    const ACE_Time_Value* length = wait.limited ? &wait.length : nullptr;
    return awaited == ChannelStep::kWantWrite ? ACE::handle_write_ready(handle, length)
                                              : ACE::handle_read_ready(handle, length);
}

// A handle as a number: a descriptor on POSIX systems, a pointer-sized handle on Windows.
template <typename Handle>
std::intptr_t handleNumber(Handle handle) {
    if constexpr (std::is_pointer_v<Handle>) {
        return reinterpret_cast<std::intptr_t>(handle);
    } else {
        return static_cast<std::intptr_t>(handle);
    }
}

std::uint64_t bigEndian(const unsigned char* bytes, int n) {
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

}  // namespace

ChannelStep ConnectionChannel::receive(char* buffer, std::size_t n) {
    for (;;) {
        const ssize_t got = ACE_OS::recv(stream_->get_handle(), buffer, n);
        if (got > 0) {
            return {ChannelStep::kMoved, static_cast<std::size_t>(got)};
        }
        if (got == 0 || (errno != EINTR && !wouldBlock())) {
            return {ChannelStep::kEnded};
        }
        if (errno != EINTR) {
            return {ChannelStep::kWantRead};
        }
    }
}

ChannelStep ConnectionChannel::send(const char* buffer, std::size_t n) {
    // A peer that has gone is an error of this send, which the stream ignores.
    for (;;) {
        const ssize_t sent = ACE_OS::send(stream_->get_handle(), buffer, n, kNoSignal);
        if (sent > 0) {
            return {ChannelStep::kMoved, static_cast<std::size_t>(sent)};
        }
        if (sent == 0 || (errno != EINTR && !wouldBlock())) {
            return {ChannelStep::kEnded};
        }
        if (errno != EINTR) {
            return {ChannelStep::kWantWrite};
        }
    }
}

SocketInputStream::SocketInputStream(ACE_SOCK_Stream* stream, ACE_Time_Value* timeout)
    : timeout_(timeout), stream_(stream), connection_(stream) {}

SocketInputStream::~SocketInputStream() {
    delete timeout_;
    stream_ = nullptr;
}

void SocketInputStream::close() {
    stream_ = nullptr;
}

ACE_SOCK_Stream& SocketInputStream::attached() {
    if (stream_ == nullptr) {
        throw EOFException();
    }
    return *stream_;
}

std::size_t SocketInputStream::receive(char* buffer, std::size_t n, bool timed) {
    const ACE_HANDLE handle = attached().get_handle();
    // The first look is without waiting: an answer that has arrived costs one system call.
    for (ChannelStep::Kind awaited = ChannelStep::kMoved;;) {
        const Wait wait = nextWait(limits_, timed ? timeout_ : nullptr);
        if (!wait.allowed) {
            throw InterruptedIOException(0);
        }
        if (awaited != ChannelStep::kMoved) {
            const int ready = awaitReady(handle, awaited, wait);
            if (timedOut(ready)) {
                throw InterruptedIOException(0);
            }
            if (ready < 0 && errno != EINTR) {
                return 0;
            }
        }
        const ChannelStep got = channel_->receive(buffer, n);
        switch (got.kind) {
            case ChannelStep::kMoved:
                return got.bytes;
            case ChannelStep::kEnded:
                return 0;
            case ChannelStep::kWantRead:
            case ChannelStep::kWantWrite:
                awaited = got.kind;
                break;
        }
    }
}

std::size_t SocketInputStream::fill(bool timed) {
    const ACE_HANDLE handle = attached().get_handle();
    // Closed by a write that ran out of time: the data has ended.
    if (readLimit_ == 0 || handle == ACE_INVALID_HANDLE) {
        return 0;
    }
    if (start_ == end_) {
        start_ = 0;
        end_ = receive(buffer_, sizeof buffer_, timed);
    } else if (!nextWait(limits_, timed ? timeout_ : nullptr).allowed) {
        throw InterruptedIOException(0);
    }
    return static_cast<std::size_t>(std::min<std::uint64_t>(end_ - start_, readLimit_));
}

void SocketInputStream::consume(std::size_t n) {
    start_ += n;
    readLimit_ -= n;
}

std::size_t SocketInputStream::takeSome(char* buffer, std::size_t n, bool timed) {
    if (n == 0) {
        attached();
        return 0;
    }
    if (start_ == end_ && n >= sizeof buffer_) {
        // Nothing buffered and a large piece asked for: received in place, without a copy.
        const ACE_HANDLE handle = attached().get_handle();
        n = static_cast<std::size_t>(std::min<std::uint64_t>(n, readLimit_));
        if (n == 0 || handle == ACE_INVALID_HANDLE) {
            return 0;
        }
        const std::size_t got = receive(buffer, n, timed);
        readLimit_ -= got;
        return got;
    }
    n = std::min(n, fill(timed));
    std::memcpy(buffer, buffer_ + start_, n);
    consume(n);
    return n;
}

void SocketInputStream::receiveExactly(char* buffer, std::size_t n) {
    for (std::size_t received = 0; received < n;) {
        const std::size_t more = takeSome(buffer + received, n - received, false);
        if (more == 0) {
            throw EOFException();
        }
        received += more;
    }
}

int SocketInputStream::readByte() {
    signed char byte = 0;
    receiveExactly(reinterpret_cast<char*>(&byte), 1);
    return byte;
}

int SocketInputStream::readInt() {
    unsigned char bytes[4];
    receiveExactly(reinterpret_cast<char*>(bytes), sizeof bytes);
    return static_cast<int>(static_cast<std::uint32_t>(bigEndian(bytes, 4)));
}

std::int64_t SocketInputStream::readLong() {
    unsigned char bytes[8];
    receiveExactly(reinterpret_cast<char*>(bytes), sizeof bytes);
    return static_cast<std::int64_t>(bigEndian(bytes, 8));
}

String SocketInputStream::readLine() {
    // Scans what has arrived for the line's end and takes the line and its end from the buffer;
    // a line longer than what has arrived gathers piece by piece in a buffer that grows by
    // doubling, so a long line costs time in proportion to its length. The String is made once,
    // at the end.
    std::string line;
    for (bool first = true;; first = false) {
        const std::size_t n = fill();
        if (n == 0) {
            // A line that the read limit cut is not a line.
            if (first || readLimit_ == 0) {
                throw EOFException();
            }
            break;
        }
        const char* const arrived = buffer_ + start_;
        const char* end =
            std::find_if(arrived, arrived + n, [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t text = static_cast<std::size_t>(end - arrived);
        line.append(arrived, text);
        if (end == arrived + n) {
            consume(n);
            continue;
        }
        consume(text + 1);
        // A CR ends the line; an LF right after it belongs to that end, any other byte to the
        // next line. The byte after a CR is waited for when it has not arrived yet.
        if (*end == '\r' && fill() > 0 && buffer_[start_] == '\n') {
            consume(1);
        }
        break;
    }
    return String(line.data(), static_cast<std::uint32_t>(line.size()));
}

void SocketInputStream::readFully(char* buffer, int n) {
    if (n > 0) {
        receiveExactly(buffer, static_cast<std::size_t>(n));
    }
}

int SocketInputStream::read(char* buffer, int offset, int n) {
    const std::size_t received =
        takeSome(buffer + offset, n > 0 ? static_cast<std::size_t>(n) : 0, true);
    return received > 0 ? static_cast<int>(received) : -1;
}

int SocketInputStream::available() {
    return 0;
}

void SocketInputStream::setTimeout(ACE_Time_Value* timeout) {
    delete timeout_;
    timeout_ = timeout;
}

SocketOutputStream::SocketOutputStream(ACE_SOCK_Stream* stream)
    : stream_(stream), connection_(stream) {}

SocketOutputStream::~SocketOutputStream() {
    stream_ = nullptr;
}

void SocketOutputStream::close() {
    stream_ = nullptr;
}

void SocketOutputStream::flush() {}

void SocketOutputStream::write(const char* buffer, int n) {
    if (stream_ == nullptr || n <= 0 || stream_->get_handle() == ACE_INVALID_HANDLE) {
        return;
    }
    const ACE_HANDLE handle = stream_->get_handle();
    const auto length = static_cast<std::size_t>(n);
    for (std::size_t sent = 0; sent < length;) {
        const Wait wait = nextWait(limits_, nullptr);
        int ready = -1;
        if (wait.allowed) {
            const ChannelStep more = channel_->send(buffer + sent, length - sent);
            if (more.kind == ChannelStep::kMoved) {
                sent += more.bytes;
                continue;
            }
            if (more.kind == ChannelStep::kEnded) {
                return;
            }
            // No room yet (or, inside a channel, its peer's bytes first): waited for within the
            // limits.
            ready = awaitReady(handle, more.kind, wait);
            if (ready > 0 || (ready < 0 && errno == EINTR)) {
                continue;
            }
        }
        if (!wait.allowed || timedOut(ready)) {
            // Out of time: the reads after this one must not wait for an answer either. Closed
            // rather than shut down, which would leave them waiting on Windows: there a
            // connection shut down for receiving never becomes ready to read.
            stream_->close();
        }
        return;
    }
}

void SocketOutputStream::write(const String& s) {
    write(s.c_str(), static_cast<int>(s.length()));
}

void SocketOutputStream::writeByte(int v) {
    const char byte = static_cast<char>(v);
    write(&byte, 1);
}

void SocketOutputStream::writeBoolean(bool b) {
    writeByte(b ? 1 : 0);
}

namespace {

template <int N>
void writeBigEndian(SocketOutputStream& out, std::uint64_t v) {
    char bytes[N];
    for (int i = N - 1; i >= 0; --i, v >>= 8) {
        bytes[i] = static_cast<char>(v & 0xff);
    }
    out.write(bytes, N);
}

}  // namespace

void SocketOutputStream::writeShort(int v) {
    writeBigEndian<2>(*this, static_cast<std::uint32_t>(v));
}

void SocketOutputStream::writeInt(int v) {
    writeBigEndian<4>(*this, static_cast<std::uint32_t>(v));
}

void SocketOutputStream::writeLong(std::int64_t v) {
    writeBigEndian<8>(*this, static_cast<std::uint64_t>(v));
}

void SocketOutputStream::writeDouble(double v) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    writeBigEndian<8>(*this, bits);
}

HostAddress::HostAddress(String* name) : name_(name) {
    name_->addRef();
}

HostAddress::~HostAddress() {
    releaseAndDelete(name_);
}

String* HostAddress::getHostName() {
    name_->addRef();
    return name_;
}

Socket::Socket(String host, int port) : Socket(host, port, SteadyTime::max()) {}

Socket::Socket(String host, int port, SteadyTime connectBy) : host_(host), port_(port) {
    address_ = new ACE_INET_Addr;
    // An IPv4 address: the connection is made in the PF_INET family.
    if (address_->set(static_cast<u_short>(port), host_.c_str(), 1, AF_INET) != 0) {
        delete address_;
        throw IOException(String("Invalid host/port combination"));
    }
    stream_ = new ACE_SOCK_Stream;
    std::unique_ptr<ACE_Time_Value> timeout;
    if (connectBy != SteadyTime::max()) {
        timeout = std::make_unique<ACE_Time_Value>(timeValueOf(untilDeadline(connectBy)));
    }
    if ((timeout != nullptr && *timeout == ACE_Time_Value::zero) || !connect(timeout.get())) {
        stream_->close();
        delete stream_;
        delete address_;
        throw IOException(String("Unable to connect"));
    }
    input_ = new SocketInputStream(stream_, timeoutOf(soTimeout_));
    output_ = new SocketOutputStream(stream_);
    auto* name = new String(host_);
    hostAddress_ = new HostAddress(name);
    releaseAndDelete(name);
}

bool Socket::connect(const ACE_Time_Value* timeout) {
    // Non-blocking from the start and for good: the streams wait for readiness themselves, so
    // the connection's mode is never switched again.
    if (stream_->open(SOCK_STREAM, PF_INET, 0, 0) != 0 || stream_->enable(ACE_NONBLOCK) != 0) {
        return false;
    }
    const ACE_HANDLE handle = stream_->get_handle();
    if (ACE_OS::connect(handle, static_cast<sockaddr*>(address_->get_addr()),
                        address_->get_size()) == 0) {
        return true;
    }
    // Under way (Windows says so with EWOULDBLOCK): done once writable, failed once its error
    // shows, within the time-out.
    return (errno == EINPROGRESS || errno == EWOULDBLOCK) &&
           ACE::handle_timed_complete(handle, timeout) != ACE_INVALID_HANDLE;
}

Socket::~Socket() {
    if (stream_->get_handle() != ACE_INVALID_HANDLE) {
        close();
    }
    releaseAndDelete(input_);
    releaseAndDelete(output_);
    releaseAndDelete(hostAddress_);
    delete channel_;
    delete stream_;
    delete address_;
}

void Socket::close() {
    // The system resets a connection closed with bytes of the peer's unread, and so the peer can
    // tell that its answer was not read whole; bytes that only the input stream's buffer holds
    // must do the same, so the close is made abortive for them.
    const std::size_t unread =
        input_ != nullptr ? input_->buffered() + (channel_ != nullptr ? channel_->pending() : 0)
                          : 0;
    if (unread > 0 && stream_->get_handle() != ACE_INVALID_HANDLE) {
        linger abort{};
        abort.l_onoff = 1;
        abort.l_linger = 0;
        stream_->set_option(SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    stream_->close();
}

SocketInputStream* Socket::getInputStream() {
    input_->addRef();
    return input_;
}

SocketOutputStream* Socket::getOutputStream() {
    output_->addRef();
    return output_;
}

HostAddress* Socket::getHostAddress() {
    hostAddress_->addRef();
    return hostAddress_;
}

void Socket::reserved1() {}
void Socket::reserved2() {}
void Socket::setOption1(bool value) {
    option1_ = value;
}
int Socket::getOption2() {
    return option2_;
}
void Socket::setOption2(int value) {
    option2_ = value;
}
int Socket::getOption3() {
    return option3_;
}
void Socket::setOption3(int value) {
    option3_ = value;
}

void Socket::setOption4(bool flag, int value) {
    option4Flag_ = flag;
    option4Value_ = value;
}

void Socket::setOption5(bool value) {
    option5_ = value;
}
int Socket::getSoTimeout() {
    return soTimeout_;
}

void Socket::setSoTimeout(int ms) {
    soTimeout_ = ms;
    if (input_ != nullptr) {
        input_->setTimeout(timeoutOf(ms));
    }
}

void Socket::setWaitLimits(const WaitLimits& limits) {
    limits_ = limits;
    input_->setWaitLimits(limits);
    output_->setWaitLimits(limits);
}

bool Socket::layer(SocketChannel* channel) {
    delete channel_;
    channel_ = channel;
    input_->setChannel(channel_);
    output_->setChannel(channel_);
    const ACE_HANDLE handle = stream_->get_handle();
    for (;;) {
        const Wait wait = nextWait(limits_, nullptr);
        const ChannelStep step = wait.allowed && handle != ACE_INVALID_HANDLE
                                     ? channel_->open()
                                     : ChannelStep{ChannelStep::kEnded};
        if (step.kind == ChannelStep::kMoved) {
            return true;
        }
        const int ready =
            step.kind == ChannelStep::kEnded ? 0 : awaitReady(handle, step.kind, wait);
        if (ready <= 0 && !(ready < 0 && errno == EINTR)) {
            close();
            return false;
        }
    }
}

std::intptr_t Socket::nativeHandle() const {
    return handleNumber(stream_->get_handle());
}

}  // namespace core
