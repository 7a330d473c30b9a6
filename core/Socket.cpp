#include "core/Socket.h"

#include <ace/ACE.h>
#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <ace/Time_Value.h>

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace core {
namespace {

// A time-out of ms milliseconds, or none for 0 and less.
ACE_Time_Value* timeoutOf(int ms) {
    return ms > 0 ? new ACE_Time_Value(ms / 1000, (ms % 1000) * 1000) : nullptr;
}

std::uint64_t bigEndian(const unsigned char* bytes, int n) {
    std::uint64_t value = 0;
    for (int i = 0; i < n; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

}  // namespace

SocketInputStream::SocketInputStream(ACE_SOCK_Stream* stream, ACE_Time_Value* timeout)
    : timeout_(timeout), stream_(stream) {}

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

void SocketInputStream::receiveExactly(char* buffer, std::size_t n) {
    std::size_t received = 0;
    ACE::recv_n(attached().get_handle(), buffer, n, nullptr, &received);
    if (received != n) {
        throw EOFException();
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
    String line;
    const ACE_HANDLE handle = attached().get_handle();
    // Looks at what has arrived and takes exactly the bytes of the line and its end: two system
    // calls a line instead of one a byte, and nothing beyond the line is taken from the
    // connection.
    char arrived[4096];
    for (bool first = true;; first = false) {
        ssize_t n;
        do {
            n = ACE::recv(handle, arrived, sizeof arrived, MSG_PEEK);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
            if (first) {
                throw EOFException();
            }
            return line;
        }
        const char* end =
            std::find_if(arrived, arrived + n, [](char c) { return c == '\n' || c == '\r'; });
        const std::size_t text = static_cast<std::size_t>(end - arrived);
        const bool complete = end != arrived + n;
        ACE::recv_n(handle, arrived, complete ? text + 1 : text);
        line.append(String(arrived, static_cast<std::uint32_t>(text)));
        if (complete) {
            if (*end == '\r') {
                // Taken to be the LF of a CR LF pair, whatever it is.
                char dropped;
                ACE::recv_n(handle, &dropped, 1);
            }
            return line;
        }
    }
}

void SocketInputStream::readFully(char* buffer, int n) {
    if (n > 0) {
        receiveExactly(buffer, static_cast<std::size_t>(n));
    }
}

int SocketInputStream::read(char* buffer, int offset, int n) {
    const ACE_HANDLE handle = attached().get_handle();
    const ssize_t received = ACE::recv(handle, buffer + offset, n > 0 ? n : 0, timeout_);
    if (received > 0) {
        return static_cast<int>(received);
    }
    if (received < 0 && errno == ETIME) {
        throw InterruptedIOException(0);
    }
    return -1;
}

int SocketInputStream::available() {
    return 0;
}

void SocketInputStream::setTimeout(ACE_Time_Value* timeout) {
    delete timeout_;
    timeout_ = timeout;
}

SocketOutputStream::SocketOutputStream(ACE_SOCK_Stream* stream) : stream_(stream) {}

SocketOutputStream::~SocketOutputStream() {
    stream_ = nullptr;
}

void SocketOutputStream::close() {
    stream_ = nullptr;
}

void SocketOutputStream::flush() {}

void SocketOutputStream::write(const char* buffer, int n) {
    if (stream_ != nullptr && n > 0) {
        // A peer that has gone must not end the game with SIGPIPE: the error is ignored.
        ACE::send_n(stream_->get_handle(), buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL);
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

Socket::Socket(String host, int port) : host_(host), port_(port) {
    address_ = new ACE_INET_Addr;
    // An IPv4 address: the connection is made in the PF_INET family.
    if (address_->set(static_cast<u_short>(port), host_.c_str(), 1, AF_INET) != 0) {
        delete address_;
        throw IOException(String("Invalid host/port combination"));
    }
    connector_ = new ACE_SOCK_Connector;
    stream_ = new ACE_SOCK_Stream;
    if (connector_->connect(*stream_, *address_) != 0) {
        delete connector_;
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

Socket::~Socket() {
    releaseAndDelete(input_);
    releaseAndDelete(output_);
    releaseAndDelete(hostAddress_);
    if (stream_->get_handle() != ACE_INVALID_HANDLE) {
        stream_->close();
    }
    delete connector_;
    delete stream_;
    delete address_;
}

void Socket::close() {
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

}  // namespace core
