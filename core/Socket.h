// A TCP client connection and its two byte streams, on ACE's socket layer.
//
// A Socket resolves its host (blocking, without a time-out) and connects while it is constructed,
// and throws IOException when it cannot. The connection is put into non-blocking mode once, when
// it is made, and stays so: every wait is a wait for readiness within the limits below, never a
// switch of the connection's mode. Its input stream reads exact byte counts, big-endian numbers
// and text lines from a buffer that one receive fills with whatever has arrived, and throws
// EOFException when the data ends early; its output stream sends straight to the connection and
// never reports a send error (nor raises SIGPIPE).
//
// Waiting is unlimited unless the socket is given WaitLimits: then no read or write waits longer
// than the idle limit for the next byte or for room to send, nor past the deadline, which also
// ends a read that the buffer could serve. A read that runs out of time throws
// InterruptedIOException; a write that does closes the connection, so the reads after it end at
// once as if the peer had closed, and the writes after it send nothing. A read limit caps how
// many bytes the input stream hands out; a read that needs more fails as the end of the data
// does, and the bytes beyond it stay buffered for the reads after the limit is lifted.
//
// A socket's bytes go through a channel (core/SocketChannel.h): the connection itself, unless a
// channel is laid on it once connected (layer()), as TLS is; the limits above hold for the
// channel's opening exchange and for every byte through it alike.
//
// All four classes are Objects shared by reference count. The streams use the socket's
// connection without owning it: they must not be used after the socket is gone. A socket and
// its streams belong to one thread at a time. Closing the connection is close()'s job; the
// destructor closes a connection that is still open, so none is ever leaked.
#ifndef FENWIX_CORE_SOCKET_H
#define FENWIX_CORE_SOCKET_H

#include "core/Exception.h"
#include "core/Object.h"
#include "core/SocketChannel.h"
#include "core/String.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>

class ACE_INET_Addr;
class ACE_SOCK_Stream;
class ACE_Time_Value;

namespace core {

using SteadyTime = std::chrono::steady_clock::time_point;

struct WaitLimits {
    // The longest wait for the next byte to arrive or for room to send; zero or less: none.
    std::chrono::milliseconds idle{0};
    // No wait lasts beyond it.
    SteadyTime deadline = SteadyTime::max();
};

class SocketInputStream : public Object {
public:
    // Takes ownership of timeout (null: reads wait without limit).
    SocketInputStream(ACE_SOCK_Stream* stream, ACE_Time_Value* timeout);
    SocketInputStream(const SocketInputStream&) = delete;
    SocketInputStream& operator=(const SocketInputStream&) = delete;
    ~SocketInputStream() override;

    // Detaches from the connection, which stays open; every later read throws EOFException.
    virtual void close();
    // Exactly 1, 4 or 8 bytes, the first most significant; EOFException when fewer arrive.
    virtual int readByte();
    virtual int readInt();
    virtual std::int64_t readLong();
    // Up to LF, CR LF or a lone CR; the line end is not part of the result, and the byte after a
    // lone CR stays for the next line. A last line without a line end is returned whole.
    // EOFException when not even one byte arrives, or when the read limit ends the line.
    // Linear in the line's length.
    virtual String readLine();
    virtual void readFully(char* buffer, int n);
    // Up to n bytes, waiting at most the time-out (and the wait limits): their number, -1 once
    // the peer has closed or the read limit is reached, InterruptedIOException(0) when the
    // time-out expired.
    virtual int read(char* buffer, int offset, int n);
    virtual int available();
    // Replaces the time-out (null: none) and takes ownership of it.
    virtual void setTimeout(ACE_Time_Value* timeout);

    void setWaitLimits(const WaitLimits& limits) { limits_ = limits; }
    // Bytes received from the connection and not yet read, whatever the read limit.
    std::size_t buffered() const { return end_ - start_; }
    // From now on at most bytes more are handed out (kNoReadLimit: no cap).
    void setReadLimit(std::uint64_t bytes) { readLimit_ = bytes; }
    static constexpr std::uint64_t kNoReadLimit = std::numeric_limits<std::uint64_t>::max();
    // Reads go through channel from now on (not owned); null: through the connection again.
    void setChannel(SocketChannel* channel) {
        channel_ = channel != nullptr ? channel : &connection_;
    }

private:
    // One receive's worth: enough for a whole small answer, head and body, at once.
    static constexpr std::size_t kBufferBytes = 16 * 1024;

    // The stream, or EOFException when detached.
    ACE_SOCK_Stream& attached();
    void receiveExactly(char* buffer, std::size_t n);
    // How many buffered bytes the read limit lets the reader have, after one receive when none
    // are buffered; 0 at the end of the data or of the read limit. Within the limits (and the
    // time-out, when timed), like every read.
    std::size_t fill(bool timed = false);
    // Hands out n of the bytes fill() offered.
    void consume(std::size_t n);
    // Up to n bytes, from the buffer while it holds any, else straight into buffer when n is no
    // smaller than the buffer; 0 as fill() gives it.
    std::size_t takeSome(char* buffer, std::size_t n, bool timed);
    // Waits within the limits (and the time-out, when timed) until bytes have arrived or the peer
    // has closed, then receives up to n of them. 0 at the end of the data.
    std::size_t receive(char* buffer, std::size_t n, bool timed);

    ACE_Time_Value* timeout_;
    ACE_SOCK_Stream* stream_;
    ConnectionChannel connection_;
    SocketChannel* channel_ = &connection_;
    WaitLimits limits_;
    std::uint64_t readLimit_ = kNoReadLimit;
    // Received and not yet handed out: [start_, end_).
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    char buffer_[kBufferBytes];
};

class SocketOutputStream : public Object {
public:
    explicit SocketOutputStream(ACE_SOCK_Stream* stream);
    SocketOutputStream(const SocketOutputStream&) = delete;
    SocketOutputStream& operator=(const SocketOutputStream&) = delete;
    ~SocketOutputStream() override;

    // Detaches from the connection, which stays open; every later write sends nothing.
    virtual void close();
    // Nothing is buffered.
    virtual void flush();
    // Every other write sends through this one, so an override sees every byte.
    virtual void write(const char* buffer, int n);
    virtual void write(const String& s);
    virtual void writeByte(int v);
    virtual void writeBoolean(bool b);
    virtual void writeShort(int v);
    virtual void writeInt(int v);
    virtual void writeLong(std::int64_t v);
    virtual void writeDouble(double v);

    void setWaitLimits(const WaitLimits& limits) { limits_ = limits; }
    // Writes go through channel from now on (not owned); null: through the connection again.
    void setChannel(SocketChannel* channel) {
        channel_ = channel != nullptr ? channel : &connection_;
    }

private:
    ACE_SOCK_Stream* stream_;
    ConnectionChannel connection_;
    SocketChannel* channel_ = &connection_;
    WaitLimits limits_;
};

class HostAddress : public Object {
public:
    // Takes a reference on name.
    explicit HostAddress(String* name);
    HostAddress(const HostAddress&) = delete;
    HostAddress& operator=(const HostAddress&) = delete;
    ~HostAddress() override;

    // With a reference added for the caller.
    virtual String* getHostName();

private:
    String* name_;
};

class Socket : public Object {
public:
    // Resolves host (a name or a dotted address) and connects. Throws
    // IOException("Invalid host/port combination") when no address can be formed and
    // IOException("Unable to connect") when the connection fails.
    Socket(String host, int port);
    // The same, with the connection attempt given up at connectBy ("Unable to connect").
    Socket(String host, int port, SteadyTime connectBy);
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() override;

    virtual void close();
    // With a reference added for the caller.
    virtual SocketInputStream* getInputStream();
    virtual SocketOutputStream* getOutputStream();
    virtual HostAddress* getHostAddress();
    virtual void reserved1();
    virtual void reserved2();
    // Options that are only stored and returned; they do not change the connection.
    virtual void setOption1(bool value);
    virtual int getOption2();
    virtual void setOption2(int value);
    virtual int getOption3();
    virtual void setOption3(int value);
    virtual void setOption4(bool flag, int value);
    virtual void setOption5(bool value);
    // The receive time-out of read() in milliseconds; 0 or less: none.
    virtual int getSoTimeout();
    virtual void setSoTimeout(int ms);
    // For both streams, and for the opening exchange of a channel laid on later.
    void setWaitLimits(const WaitLimits& limits);
    // Lays channel (taken over) on the connection, runs its opening exchange within the wait
    // limits, and sends both streams' bytes through it. False, with the connection closed, when
    // the opening fails or runs out of time. Once, before the streams are used.
    bool layer(SocketChannel* channel);
    // The system's handle of the connection, for a channel that works on it.
    std::intptr_t nativeHandle() const;

private:
    // Opens the connection's socket in non-blocking mode and connects it to address_, giving up
    // after timeout (null: none). False when that fails.
    bool connect(const ACE_Time_Value* timeout);

    ACE_SOCK_Stream* stream_ = nullptr;
    ACE_INET_Addr* address_ = nullptr;
    SocketChannel* channel_ = nullptr;
    WaitLimits limits_;
    String host_;
    [[maybe_unused]] int port_;
    SocketInputStream* input_ = nullptr;
    SocketOutputStream* output_ = nullptr;
    HostAddress* hostAddress_ = nullptr;
    // Kept as given, read by nothing.
    [[maybe_unused]] bool option1_ = false;
    int option2_ = 0;
    int option3_ = 0;
    [[maybe_unused]] bool option4Flag_ = true;
    [[maybe_unused]] int option4Value_ = 10;
    int soTimeout_ = 0;
    [[maybe_unused]] bool option5_ = false;
};

}  // namespace core

#endif
