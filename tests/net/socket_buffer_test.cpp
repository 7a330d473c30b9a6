// The input stream's buffer: one receive takes whatever has arrived, and every read is served
// from it. What arrives together, or in pieces cut anywhere, must read exactly as the bytes
// sent, with nothing lost or read twice between the buffer and reads that bypass it.
#include "core/Socket.h"
#include "net/Body.h"
#include "net/Http.h"
#include "tests/net/client.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Long enough for the client to take the first piece on its own.
constexpr auto kCutGap = 20ms;

// Every line end there is, a lone CR before an LF line and an unended last line.
const std::string kLines = "ab\r\ncd\ref\n\r\r\ngh";
const std::vector<std::string> kLinesRead = {"ab", "cd", "ef", "", "", "gh"};

class SocketBufferLineCut : public testing::TestWithParam<std::size_t> {};

// Cut before every byte but the first, between CR and LF too.
TEST_P(SocketBufferLineCut, ReadsTheSameLines) {
    ScriptedServer server({Reply::bytes(kLines).withoutReading().cutAt({GetParam()}, kCutGap)});
    Client client(server);
    for (const std::string& line : kLinesRead) {
        EXPECT_EQ(text(client.in().readLine()), line);
    }
    EXPECT_THROW(client.in().readLine(), core::EOFException);
}

INSTANTIATE_TEST_SUITE_P(EveryOffset, SocketBufferLineCut, testing::Range<std::size_t>(1, 14));

// Bytes that differ from one to the next, so a byte lost, doubled or moved shows.
std::string patterned(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(i * 7 % 251);
    }
    return bytes;
}

const std::string kHead = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
const std::string kBody = patterned(100000);

struct BodyCut {
    const char* name;
    // Where the answer is cut; none: it arrives as it was sent, in one piece as far as the
    // connection allows.
    std::vector<std::size_t> cuts;
};

void PrintTo(const BodyCut& row, std::ostream* out) {
    *out << row.name;
}

class SocketBufferBody : public testing::TestWithParam<BodyCut> {};

// A file in the temporary folder, named after a port only this test holds, removed at the end.
struct TempFile {
    explicit TempFile(int port)
        : path((std::filesystem::temp_directory_path() /
                ("fenwix-socket-buffer-" + std::to_string(port) + ".bin"))
                   .string()) {}
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() { std::filesystem::remove(path); }

    const std::string path;
};

// The body is longer than the buffer, so its rest is received in place after the bytes that came
// with the head; the bytes after it are not the body's.
TEST_P(SocketBufferBody, SavesExactlyTheBytesAfterTheHead) {
    ScriptedServer server({Reply::bytes(kHead + kBody + "after the body")
                               .withoutReading()
                               .cutAt(GetParam().cuts, kCutGap)});
    const TempFile saving(server.port());
    Client client(server);
    net::ResponseHead head;
    net::readResponseHead(client.in(), &head);
    ASSERT_EQ(head.contentLength, static_cast<std::int64_t>(kBody.size()));
    ASSERT_TRUE(net::saveBody(client.in(), head.contentLength, saving.path));
    std::ifstream file(saving.path, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(saved.size(), kBody.size());
    EXPECT_TRUE(saved == kBody) << "the saved body differs from the body sent";
    EXPECT_EQ(text(client.in().readLine()), "after the body");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketBufferBody,
    testing::Values(BodyCut{"all_at_once", {}},
                    BodyCut{"head_with_the_first_body_bytes", {kHead.size() + 5}},
                    BodyCut{"head_alone", {kHead.size()}},
                    BodyCut{"within_the_head_then_within_the_body", {10, kHead.size() + 20000}},
                    BodyCut{"between_the_head_cr_and_lf", {kHead.size() - 1}}),
    [](const testing::TestParamInfo<BodyCut>& info) { return info.param.name; });

// The head's limit ends within what one receive brought: the body after it is still there.
TEST(SocketBufferLimit, KeepsTheBytesBeyondTheHeadForTheBody) {
    // Lines of 17, 19, 65498 and 2 bytes: the head's limit exactly.
    const std::string answer =
        "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX: " + std::string(65493, 'x') + "\r\n\r\nabc";
    ScriptedServer server({Reply::bytes(answer).withoutReading()});
    Client client(server);
    net::ResponseHead head;
    net::readResponseHead(client.in(), &head);
    char body[3];
    client.in().readFully(body, 3);
    EXPECT_EQ(std::string(body, 3), "abc");
    EXPECT_THROW(client.in().readByte(), core::EOFException);
}

struct BufferedStall {
    const char* name;
    std::string sent;
    std::chrono::milliseconds idle;
    // 200 ms from connecting.
    bool deadline;
    void (*read)(core::SocketInputStream&);
};

void PrintTo(const BufferedStall& row, std::ostream* out) {
    *out << row.name;
}

class SocketBufferWaitLimits : public testing::TestWithParam<BufferedStall> {};

// Part of what is asked for has arrived and sits in the buffer; the rest never comes, or the
// deadline passes first.
TEST_P(SocketBufferWaitLimits, EndTheReadThatWaitsOnAPartOfItsBytes) {
    const BufferedStall& row = GetParam();
    ScriptedServer server({Reply::bytes(row.sent).withoutReading().holdingOpen()});
    Client client(server);
    core::WaitLimits limits;
    limits.idle = row.idle;
    if (row.deadline) {
        limits.deadline = std::chrono::steady_clock::now() + 200ms;
    }
    client.socket().setWaitLimits(limits);
    EXPECT_THROW(row.read(client.in()), core::InterruptedIOException);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SocketBufferWaitLimits,
    testing::Values(BufferedStall{"line_after_a_whole_one", "one\ntw", 200ms, false,
                                  [](core::SocketInputStream& in) {
                                      in.readLine();
                                      in.readLine();
                                  }},
                    BufferedStall{"byte_after_a_cr_not_come", "one\r", 200ms, false,
                                  [](core::SocketInputStream& in) { in.readLine(); }},
                    BufferedStall{"fixed_read_after_a_line", "one\nabc", 200ms, false,
                                  [](core::SocketInputStream& in) {
                                      char buffer[4];
                                      in.readLine();
                                      in.readFully(buffer, 4);
                                  }},
                    BufferedStall{"deadline_passed_with_the_line_buffered", "one\ntwo\n", 0ms, true,
                                  [](core::SocketInputStream& in) {
                                      in.readLine();
                                      std::this_thread::sleep_for(300ms);
                                      in.readLine();
                                  }}),
    [](const testing::TestParamInfo<BufferedStall>& info) { return info.param.name; });

}  // namespace
