#include "core/Socket.h"
#include "tests/net/client.h"
#include "tests/net/full_listener.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using net_test::Client;
using net_test::text;
using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(SocketConnect, ReachesTheServerAndKeepsTheHostName) {
    ScriptedServer server({Reply::bytes("hello\n").withoutReading()});
    Client client(server);
    EXPECT_EQ(text(client.in().readLine()), "hello");
    core::HostAddress* address = client.socket().getHostAddress();
    core::String* name = address->getHostName();
    EXPECT_EQ(text(*name), "127.0.0.1");
    core::releaseAndDelete(name);
    core::releaseAndDelete(address);
    EXPECT_EQ(server.requests().size(), 1u);
}

struct ConnectFailure {
    const char* name;
    std::string host;
    bool refusedPort;
    const char* message;
};

// Rows print as their names.
void PrintTo(const ConnectFailure& row, std::ostream* out) {
    *out << row.name;
}

class SocketConnectFailure : public testing::TestWithParam<ConnectFailure> {};

TEST_P(SocketConnectFailure, ThrowsIOExceptionWithItsMessage) {
    const ConnectFailure& row = GetParam();
    const int port = row.refusedPort ? fenwix_test::refusedPort() : 80;
    try {
        core::Socket socket(row.host.c_str(), port);
        ADD_FAILURE() << "connected to " << row.host << ":" << port;
    } catch (const core::IOException& e) {
        ASSERT_NE(e.message(), nullptr);
        EXPECT_EQ(text(*e.message()), row.message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketConnectFailure,
    testing::Values(ConnectFailure{"unresolvable_host", "no-such-host.invalid", false,
                                   "Invalid host/port combination"},
                    ConnectFailure{"refused_port", "127.0.0.1", true, "Unable to connect"}),
    [](const testing::TestParamInfo<ConnectFailure>& info) { return info.param.name; });

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class SocketReadLine : public testing::TestWithParam<LineCase> {};

// The server sends the bytes and closes: after the lines comes the end of the stream.
TEST_P(SocketReadLine, SplitsLinesAndThenThrowsEof) {
    const LineCase& row = GetParam();
    ScriptedServer server({Reply::bytes(row.bytes).withoutReading()});
    Client client(server);
    for (const std::string& line : row.lines) {
        EXPECT_EQ(text(client.in().readLine()), line);
    }
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketReadLine,
    testing::Values(
        LineCase{"crlf_lf_and_unterminated_last_line", "ab\r\ncd\nef", {"ab", "cd", "ef"}},
        LineCase{"crlf_alone", "\r\n", {""}}, LineCase{"empty_lf_lines", "\n\n", {"", ""}},
        LineCase{"lone_cr_ends_the_line_and_keeps_the_next_byte", "x\ryz\n", {"x", "yz"}},
        LineCase{"cr_then_crlf", "a\r\r\nb", {"a", "", "b"}},
        LineCase{"two_lone_crs", "a\r\rb", {"a", "", "b"}},
        LineCase{"lf_then_cr_are_two_ends", "a\n\rb", {"a", "", "b"}},
        LineCase{"cr_at_the_end", "ab\r", {"ab"}},
        LineCase{"bytes_above_127_kept", "\xE9\x80\xFF\n", {"\xE9\x80\xFF"}},
        LineCase{"nul_byte_kept", "a\0b\n"s, {"a\0b"s}},
        LineCase{"long_line", std::string(5000, 'q') + "\r\n", {std::string(5000, 'q')}},
        LineCase{"nothing", "", {}}),
    [](const testing::TestParamInfo<LineCase>& info) { return info.param.name; });

TEST(SocketReadLineSlow, WaitsForBytesThatArriveOneByOne) {
    ScriptedServer server({Reply::bytes("ab\r\ncd").withoutReading().slowly(5ms)});
    Client client(server);
    EXPECT_EQ(text(client.in().readLine()), "ab");
    EXPECT_EQ(text(client.in().readLine()), "cd");
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

// Each byte arrives on its own, so what follows a CR is not there yet when the CR is taken.
TEST(SocketReadLineSlow, LooksAtTheByteAfterALoneCrOnceItArrives) {
    ScriptedServer server({Reply::bytes("x\ryz\r\nw").withoutReading().slowly(5ms)});
    Client client(server);
    EXPECT_EQ(text(client.in().readLine()), "x");
    EXPECT_EQ(text(client.in().readLine()), "yz");
    EXPECT_EQ(text(client.in().readLine()), "w");
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

struct LimitedLines {
    const char* name;
    std::string bytes;
    std::uint64_t limit;
    std::vector<std::string> lines;
};

void PrintTo(const LimitedLines& row, std::ostream* out) {
    *out << row.name;
}

class SocketReadLimit : public testing::TestWithParam<LimitedLines> {};

// After the lines the limit allows, the stream ends as if the peer had closed.
TEST_P(SocketReadLimit, EndsTheLinesAtTheLimit) {
    const LimitedLines& row = GetParam();
    ScriptedServer server({Reply::bytes(row.bytes).withoutReading().holdingOpen()});
    Client client(server);
    client.in().setReadLimit(row.limit);
    for (const std::string& line : row.lines) {
        EXPECT_EQ(text(client.in().readLine()), line);
    }
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketReadLimit,
    testing::Values(LimitedLines{"line_end_on_the_last_allowed_byte", "abc\ndef\n", 4, {"abc"}},
                    LimitedLines{"line_cut_by_the_limit_is_no_line", "abc\ndefgh\n", 6, {"abc"}},
                    LimitedLines{"lf_of_a_crlf_beyond_the_limit", "ab\r\ncd\n", 3, {"ab"}},
                    LimitedLines{"nothing_allowed", "abc\n", 0, {}},
                    LimitedLines{
                        "long_line_past_the_limit", std::string(10000, 'q') + "\n", 9000, {}}),
    [](const testing::TestParamInfo<LimitedLines>& info) { return info.param.name; });

TEST(SocketReadLimit, EndsFixedSizeReadsAndReadToo) {
    ScriptedServer server({Reply::bytes("abcdefgh").withoutReading().holdingOpen()});
    Client client(server);
    client.in().setReadLimit(5);
    char buffer[8];
    client.in().readFully(buffer, 4);
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_THROW(client.in().readInt(), core::EOFException);
    EXPECT_EQ(client.in().read(buffer, 0, 8), -1);
    client.in().setReadLimit(core::SocketInputStream::kNoReadLimit);
    EXPECT_EQ(client.in().readByte(), 'f');
}

struct Stall {
    const char* name;
    Reply reply;
    std::chrono::milliseconds idle;
    // From the start of the read (negative: already passed); zero: none.
    std::chrono::milliseconds deadline;
    void (*read)(core::SocketInputStream&);
};

void PrintTo(const Stall& row, std::ostream* out) {
    *out << row.name;
}

class SocketWaitLimits : public testing::TestWithParam<Stall> {};

TEST_P(SocketWaitLimits, EndAReadThatRunsOutOfTime) {
    const Stall& row = GetParam();
    ScriptedServer server({row.reply});
    Client client(server);
    core::WaitLimits limits;
    limits.idle = row.idle;
    if (row.deadline != 0ms) {
        limits.deadline = std::chrono::steady_clock::now() + row.deadline;
    }
    client.socket().setWaitLimits(limits);
    EXPECT_THROW(row.read(client.in()), core::InterruptedIOException);
}

const std::string kLongLine = std::string(200, 'a') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketWaitLimits,
    testing::Values(
        Stall{"silent_peer", Reply::never(), 200ms, 0ms,
              [](core::SocketInputStream& in) { in.readLine(); }},
        Stall{"line_stalls_after_its_start", Reply::bytes("ab").withoutReading().holdingOpen(),
              200ms, 0ms, [](core::SocketInputStream& in) { in.readLine(); }},
        Stall{"drip_past_the_deadline", Reply::bytes(kLongLine).withoutReading().slowly(10ms),
              200ms, 300ms, [](core::SocketInputStream& in) { in.readLine(); }},
        Stall{"fixed_read_stalls", Reply::bytes("abc").withoutReading().holdingOpen(), 200ms, 0ms,
              [](core::SocketInputStream& in) {
                  char buffer[10];
                  in.readFully(buffer, 10);
              }},
        Stall{"deadline_already_passed_while_bytes_wait",
              Reply::bytes("ready\n").withoutReading().holdingOpen(), 200ms, -1ms,
              [](core::SocketInputStream& in) {
                  std::this_thread::sleep_for(50ms);
                  in.readLine();
              }}),
    [](const testing::TestParamInfo<Stall>& info) { return info.param.name; });

TEST(SocketWaitLimits, LetThroughBytesThatKeepComing) {
    ScriptedServer server({Reply::bytes("ab\r\ncd").withoutReading().slowly(5ms)});
    Client client(server);
    client.socket().setWaitLimits({200ms, std::chrono::steady_clock::now() + 5s});
    EXPECT_EQ(text(client.in().readLine()), "ab");
    EXPECT_EQ(text(client.in().readLine()), "cd");
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

// The peer reads nothing, so the write fills every buffer on the way and then waits for room.
TEST(SocketWaitLimits, EndAWriteThatCannotGoOnAndTheReadsAfterIt) {
    ScriptedServer server({Reply::bytes("").withoutReading().holdingOpen()});
    Client client(server);
    client.socket().setWaitLimits({200ms, core::SteadyTime::max()});
    const std::string data(32 << 20, 'd');
    client.out().write(data.data(), static_cast<int>(data.size()));
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

TEST(SocketConnectTimeout, GivesUpOnAnUnansweredAttempt) {
    net_test::FullListener listener;
    if (!listener.full()) {
        GTEST_SKIP() << "this system answers every connection attempt";
    }
    try {
        core::Socket socket("127.0.0.1", listener.port(), std::chrono::steady_clock::now() + 300ms);
        ADD_FAILURE() << "connected to a listener that answers nothing";
    } catch (const core::IOException& e) {
        ASSERT_NE(e.message(), nullptr);
        EXPECT_EQ(text(*e.message()), "Unable to connect");
    }
}

// Reads without limits must still wait for each byte after a connect that had a time-out.
TEST(SocketConnectTimeout, LeavesAConnectionThatWaitsForItsBytes) {
    ScriptedServer server({Reply::bytes("ab\ncd\n").withoutReading().slowly(5ms)});
    core::Socket socket("127.0.0.1", server.port(), std::chrono::steady_clock::now() + 5s);
    core::SocketInputStream* in = socket.getInputStream();
    EXPECT_EQ(text(in->readLine()), "ab");
    EXPECT_EQ(text(in->readLine()), "cd");
    socket.close();
    core::releaseAndDelete(in);
}

TEST(SocketReadNumbers, AreBigEndianAndSigned) {
    const std::string bytes = "\x00\x00\x01\x02"s + "\xFF\x7F" + "\xFF\xFF\xFF\xFE" +
                              "\x01\x02\x03\x04\x05\x06\x07\x08" +
                              "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFE" + "\x80\0\0\0"s + "\0\0\x80\x80"s +
                              "\0\0\0\0\xFF\xFF\xFF\xFF"s;
    ScriptedServer server({Reply::bytes(bytes).withoutReading()});
    Client client(server);
    core::SocketInputStream& in = client.in();
    EXPECT_EQ(in.readInt(), 258);
    EXPECT_EQ(in.readByte(), -1);
    EXPECT_EQ(in.readByte(), 127);
    EXPECT_EQ(in.readInt(), -2);
    EXPECT_EQ(in.readLong(), INT64_C(0x0102030405060708));
    EXPECT_EQ(in.readLong(), -2);
    EXPECT_EQ(in.readInt(), INT32_MIN);
    // Bytes with the top bit set below the first stay unsigned.
    EXPECT_EQ(in.readInt(), 0x8080);
    EXPECT_EQ(in.readLong(), INT64_C(0xFFFFFFFF));
    EXPECT_THROW(in.readByte(), core::EOFException);
}

struct ShortRead {
    const char* name;
    std::string sent;
    void (*read)(core::SocketInputStream&);
};

void PrintTo(const ShortRead& row, std::ostream* out) {
    *out << row.name;
}

class SocketShortRead : public testing::TestWithParam<ShortRead> {};

TEST_P(SocketShortRead, ThrowsEofWhenThePeerClosesEarly) {
    ScriptedServer server({Reply::bytes(GetParam().sent).withoutReading()});
    Client client(server);
    EXPECT_THROW(GetParam().read(client.in()), core::EOFException);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketShortRead,
    testing::Values(
        ShortRead{"readFully_10_of_6", "abcdef",
                  [](core::SocketInputStream& in) {
                      char buffer[10];
                      in.readFully(buffer, 10);
                  }},
        ShortRead{"readInt_of_3", "\x01\x02\x03",
                  [](core::SocketInputStream& in) { in.readInt(); }},
        ShortRead{"readLong_of_7", "1234567", [](core::SocketInputStream& in) { in.readLong(); }},
        ShortRead{"readByte_of_none", "", [](core::SocketInputStream& in) { in.readByte(); }}),
    [](const testing::TestParamInfo<ShortRead>& info) { return info.param.name; });

TEST(SocketReadFully, FillsExactlyTheBytesAsked) {
    ScriptedServer server({Reply::bytes("abcdef").withoutReading().slowly(2ms)});
    Client client(server);
    char buffer[8] = {'.', '.', '.', '.', '.', '.', '.', '.'};
    client.in().readFully(buffer, 4);
    EXPECT_EQ(std::string(buffer, 8), "abcd....");
    client.in().readFully(buffer, 2);
    EXPECT_EQ(std::string(buffer, 8), "efcd....");
}

TEST(SocketRead, ReturnsWhatArrivedAtTheOffsetThenMinusOneOnceThePeerClosed) {
    ScriptedServer server({Reply::bytes("abc").withoutReading()});
    Client client(server);
    char buffer[16];
    std::string(16, '.').copy(buffer, 16);
    int got = 0;
    for (int n; (n = client.in().read(buffer, 2 + got, 10 - got)) != -1;) {
        ASSERT_GT(n, 0);
        got += n;
    }
    EXPECT_EQ(got, 3);
    EXPECT_EQ(std::string(buffer, 16), "..abc...........");
    EXPECT_EQ(client.in().read(buffer, 0, 4), -1);
}

TEST(SocketRead, TimesOutOnASilentPeer) {
    ScriptedServer server({Reply::never()});
    Client client(server);
    client.socket().setSoTimeout(200);
    EXPECT_EQ(client.socket().getSoTimeout(), 200);
    char buffer[4];
    const auto start = std::chrono::steady_clock::now();
    try {
        client.in().read(buffer, 0, 4);
        ADD_FAILURE() << "read returned on a silent peer";
    } catch (const core::InterruptedIOException& e) {
        EXPECT_EQ(e.bytesTransferred(), 0);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - start, 180ms);
}

class SocketReadTimeoutChange : public testing::TestWithParam<int> {};

// The only byte comes after 300 ms, later than the first time-out of 200 ms: a read that gets it
// shows the time-out was removed or lengthened.
TEST_P(SocketReadTimeoutChange, ReplacesTheEarlierTimeout) {
    ScriptedServer server({Reply::bytes("z").withoutReading().slowly(300ms)});
    Client client(server);
    client.socket().setSoTimeout(200);
    client.socket().setSoTimeout(GetParam());
    EXPECT_EQ(client.socket().getSoTimeout(), GetParam());
    char buffer[4] = {};
    EXPECT_EQ(client.in().read(buffer, 0, 4), 1);
    EXPECT_EQ(buffer[0], 'z');
}

INSTANTIATE_TEST_SUITE_P(NoneOrLonger, SocketReadTimeoutChange, testing::Values(0, -1, 1100));

TEST(SocketInputClose, DetachesWhileTheConnectionStaysOpen) {
    ScriptedServer server({Reply::bytes("line\nmore\n").withoutReading().holdingOpen()});
    Client client(server);
    ASSERT_TRUE(server.waitForServed(1));
    core::SocketInputStream& in = client.in();
    EXPECT_EQ(text(in.readLine()), "line");
    in.close();
    char buffer[8];
    EXPECT_THROW(in.readLine(), core::EOFException);
    EXPECT_THROW(in.readByte(), core::EOFException);
    EXPECT_THROW(in.readInt(), core::EOFException);
    EXPECT_THROW(in.readLong(), core::EOFException);
    EXPECT_THROW(in.readFully(buffer, 2), core::EOFException);
    EXPECT_THROW(in.read(buffer, 0, 8), core::EOFException);
}

TEST(SocketWrite, SendsBigEndianBytesAndText) {
    ScriptedServer server({Reply::bytes("").readingToEnd()});
    {
        Client client(server);
        core::SocketOutputStream& out = client.out();
        out.writeShort(0x1234);
        out.writeLong(1);
        out.writeDouble(1.0);
        out.writeInt(-2);
        out.write(core::String("hi"));
        out.write("xyz", 2);
        out.flush();
    }
    ASSERT_TRUE(server.waitForServed(1));
    EXPECT_EQ(server.requests().at(0), "\x12\x34"s + "\0\0\0\0\0\0\0\x01"s +
                                           "\x3F\xF0\0\0\0\0\0\0"s + "\xFF\xFF\xFF\xFE" + "hi" +
                                           "xy");
}

TEST(SocketOutputClose, LaterWritesSendNothing) {
    ScriptedServer server({Reply::bytes("").readingToEnd()});
    {
        Client client(server);
        client.out().write(core::String("a"));
        client.out().close();
        client.out().write(core::String("b"));
        client.out().write("cd", 2);
        client.out().writeInt(7);
        client.out().writeDouble(2.0);
    }
    ASSERT_TRUE(server.waitForServed(1));
    EXPECT_EQ(server.requests().at(0), "a");
}

// Collects what the numeric writes hand to the buffer write, without a connection.
class RecordingOutput : public core::SocketOutputStream {
public:
    RecordingOutput() : core::SocketOutputStream(nullptr) {}
    using core::SocketOutputStream::write;
    void write(const char* buffer, int n) override { sent.append(buffer, n); }

    std::string sent;
};

TEST(SocketOutputStream, NumericWritesGoThroughTheBufferWrite) {
    RecordingOutput out;
    out.writeByte(0x1FF);
    out.writeBoolean(true);
    out.writeBoolean(false);
    out.writeShort(-2);
    out.writeInt(0x01020304);
    out.writeLong(INT64_MIN);
    out.writeDouble(-0.5);
    EXPECT_EQ(out.sent, "\xFF\x01\x00"s + "\xFF\xFE" + "\x01\x02\x03\x04" + "\x80\0\0\0\0\0\0\0"s +
                            "\xBF\xE0\0\0\0\0\0\0"s);
}

// Writing to a peer that has gone must fail quietly; a SIGPIPE would end this whole program.
// Windows has no such signal: there the writes must merely neither throw nor crash.
TEST(SocketWrite, ToAClosedPeerDoesNotRaiseSigpipe) {
#ifndef _WIN32
    struct sigaction current {};
    ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
    ASSERT_EQ(current.sa_handler, SIG_DFL) << "SIGPIPE must be fatal for this test to mean much";
#endif
    ScriptedServer server({Reply::closeAtOnce()});
    Client client(server);
    ASSERT_TRUE(server.waitForServed(1));
    char buffer[4];
    EXPECT_EQ(client.in().read(buffer, 0, 4), -1);
    // The first write draws a reset from the peer; the ones after it meet a broken pipe.
    for (int i = 0; i < 5; ++i) {
        client.out().write(core::String("data"));
        std::this_thread::sleep_for(10ms);
    }
    client.out().writeLong(1);
}

}  // namespace
