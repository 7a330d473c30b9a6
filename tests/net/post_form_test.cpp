#include "net/Http.h"
#include "tests/net/full_listener.h"
#include "tests/net/short_limits.h"
#include "tests/support/CappedMemory.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using namespace std::chrono_literals;

const char* const kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

std::string urlOf(const ScriptedServer& server, const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(server.port()) + path;
}

struct RequestCase {
    const char* name;
    std::string data;
    std::string path;
    std::string lengthAndBody;
};

// Rows print as their names.
void PrintTo(const RequestCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormRequest : public testing::TestWithParam<RequestCase> {};

TEST_P(PostFormRequest, IsSentByteForByte) {
    const RequestCase& row = GetParam();
    ScriptedServer server({Reply::bytes(kOk)});
    EXPECT_TRUE(net::postForm(row.data, urlOf(server, row.path)));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0], "POST " + row.path +
                                        " HTTP/1.1\r\n"
                                        "connection: close\r\n"
                                        "host: 127.0.0.1\r\n"
                                        "Content-Type: application/x-www-form-urlencoded\r\n"
                                        "Cache-Control: no-cache\r\n"
                                        "User-Agent: Orvak HTTPProtocol\r\n"
                                        "Content-Length: " +
                                        row.lengthAndBody);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostFormRequest,
    testing::Values(RequestCase{"space", "x y", "/r.jsp?a=1", "8\r\n\r\ndata=x+y"},
                    RequestCase{"length_counts_the_encoded_bytes", "a&b=\r\n", "/e",
                                "19\r\n\r\ndata=a%26b%3D%0D%0A"},
                    RequestCase{"empty", "", "/", "5\r\n\r\ndata="}),
    [](const testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

struct AnswerCase {
    const char* name;
    Reply reply;
    bool ok;
};

void PrintTo(const AnswerCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(PostFormAnswer, IsOkOnlyForStatus200) {
    ScriptedServer server({GetParam().reply});
    EXPECT_EQ(net::postForm("x", urlOf(server, "/r")), GetParam().ok);
    EXPECT_EQ(server.requests().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostFormAnswer,
    testing::Values(
        AnswerCase{"http_1_0", Reply::bytes("HTTP/1.0 200 OK\r\n\r\n"), true},
        AnswerCase{"lower_case_reason", Reply::bytes("HTTP/1.1 200 ok\r\n\r\n"), true},
        AnswerCase{"with_body", Reply::bytes(kOk), true},
        AnswerCase{"trailing_space", Reply::bytes("HTTP/1.1 200 OK \r\n\r\n"), false},
        AnswerCase{"redirect", Reply::bytes("HTTP/1.1 302 Found\r\nLocation: /x\r\n\r\n"), false},
        AnswerCase{"server_error", Reply::bytes("HTTP/1.1 500 Error\r\nContent-Length: 0\r\n\r\n"),
                   false},
        AnswerCase{"no_answer", Reply::bytes(""), false},
        AnswerCase{"closed_at_once", Reply::closeAtOnce(), false},
        AnswerCase{"status_line_cut_off", Reply::bytes("HTTP/1.1 20"), false},
        AnswerCase{"head_cut_off", Reply::bytes("HTTP/1.1 200 OK\r\nContent-Len"), true},
        AnswerCase{"body_cut_off",
                   Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc"), true},
        AnswerCase{"body_cut_off_after_failure",
                   Reply::bytes("HTTP/1.1 404 Not Found\r\nContent-Length: 100\r\n\r\nabc"), false},
        AnswerCase{"body_ended_by_the_close",
                   Reply::bytes("HTTP/1.1 200 OK\r\n\r\nuntil the connection ends"), true},
        AnswerCase{"chunked_body",
                   Reply::chunked("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                  {"hello ", "world"}),
                   true},
        AnswerCase{"sent_slowly", Reply::bytes(kOk).slowly(1ms), true},
        AnswerCase{"announced_body_larger_than_memory_may_give",
                   Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nabc"), true}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

struct BodyCase {
    const char* name;
    const char* lengthHeader;
    bool leftUnread;
};

void PrintTo(const BodyCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormBody : public testing::TestWithParam<BodyCase> {};

// The server keeps the connection open after its answer and watches how the client closes it: a
// client that closes with answer bytes unread resets the connection.
TEST_P(PostFormBody, IsReadExactlyAsAnnounced) {
    if (!fenwix_test::unreadCloseResets()) {
        GTEST_SKIP() << "this system ends a connection closed with bytes unread normally, so the "
                        "server cannot tell how much of its answer was read";
    }
    ScriptedServer server({Reply::bytes(std::string("HTTP/1.1 200 OK\r\n") +
                                        GetParam().lengthHeader + "\r\n\r\nhello world!")
                               .awaitingClose()});
    EXPECT_TRUE(net::postForm("x", urlOf(server, "/r")));
    ASSERT_TRUE(server.waitForServed(1));
    EXPECT_EQ(server.seen().at(0).answerLeftUnread, GetParam().leftUnread);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostFormBody,
    testing::Values(BodyCase{"upper_case_name_read_whole", "CONTENT-LENGTH: 12", false},
                    BodyCase{"leading_space_not_recognised", " Content-Length: 12", true},
                    BodyCase{"shorter_length_reads_no_further", "Content-Length: 5", true}),
    [](const testing::TestParamInfo<BodyCase>& info) { return info.param.name; });

struct SchemeCase {
    const char* name;
    const char* scheme;
    bool connects;
};

void PrintTo(const SchemeCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormScheme : public testing::TestWithParam<SchemeCase> {};

TEST_P(PostFormScheme, OnlyHttpConnects) {
    ScriptedServer server({Reply::bytes(kOk)});
    const std::string url =
        std::string(GetParam().scheme) + "127.0.0.1:" + std::to_string(server.port()) + "/r";
    EXPECT_EQ(net::postForm("x", url), GetParam().connects);
    EXPECT_EQ(server.requests().size(), GetParam().connects ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Rows, PostFormScheme,
                         testing::Values(SchemeCase{"upper_case_http", "HTTP://", true},
                                         SchemeCase{"ftp", "ftp://", false}),
                         [](const testing::TestParamInfo<SchemeCase>& info) {
                             return info.param.name;
                         });

TEST(PostFormConnect, FailsQuietlyWhenNoConnectionCanBeMade) {
    EXPECT_FALSE(net::postForm(
        "x", "http://127.0.0.1:" + std::to_string(fenwix_test::refusedPort()) + "/r"));
    EXPECT_FALSE(net::postForm("x", "http://no-such-host.invalid/r"));
}

struct CappedCase {
    const char* name;
    // Made only when the row runs: the large answer would cost every test of the program.
    Reply (*reply)();
    bool ok;
    // Whether the server must have seen its whole answer read (it then waits for the close).
    bool readWhole;
};

void PrintTo(const CappedCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormDeathTest : public testing::TestWithParam<CappedCase> {};

// The announced length is no memory to reserve: a body larger than the memory the process may
// still take is read and dropped whole, and one that never comes fails only the body.
TEST_P(PostFormDeathTest, ReadsTheBodyInBoundedMemory) {
    if (fenwix_test::kCapMeaningless) {
        GTEST_SKIP() << "the sanitizer's allocator cannot report failure to its caller";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const CappedCase& row = GetParam();
    ScriptedServer server({row.reply()});
    EXPECT_EXIT(fenwix_test::exitWithCappedMemory([&] {
                    return net::postForm("x", urlOf(server, "/r")) == row.ok &&
                           (!row.readWhole ||
                            (server.waitForServed(1) && !server.seen().at(0).answerLeftUnread));
                }),
                testing::ExitedWithCode(0), "");
}

// More than the cap leaves, so a buffer of the announced length cannot be had.
const std::size_t kBeyondTheCap = fenwix_test::kCapHeadroomBytes + (std::size_t{4} << 20);

INSTANTIATE_TEST_SUITE_P(
    Rows, PostFormDeathTest,
    testing::Values(CappedCase{"announced_2_GB_with_3_bytes",
                               [] {
                                   return Reply::bytes(
                                       "HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\nabc");
                               },
                               true, false},
                    CappedCase{"body_beyond_the_cap_read_whole",
                               [] {
                                   return Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                       std::to_string(kBeyondTheCap) + "\r\n\r\n" +
                                                       std::string(kBeyondTheCap, 'b'))
                                       .awaitingClose();
                               },
                               true, true}),
    [](const testing::TestParamInfo<CappedCase>& info) { return info.param.name; });

struct LateCase {
    const char* name;
    Reply reply;
    bool ok;
};

void PrintTo(const LateCase& row, std::ostream* out) {
    *out << row.name;
}

class PostFormOutOfTime : public testing::TestWithParam<LateCase> {};

// Each ends within the shortened limits; the status line, if it came, decides as for a peer that
// closed.
TEST_P(PostFormOutOfTime, EndsAsIfThePeerHadClosed) {
    net_test::ShortLimits limits;
    ScriptedServer server({GetParam().reply});
    EXPECT_EQ(net::postForm("x", urlOf(server, "/r")), GetParam().ok);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, PostFormOutOfTime,
    testing::Values(
        LateCase{"never_answers", Reply::never(), false},
        LateCase{"status_line_drips_past_the_deadline",
                 Reply::bytes("HTTP/1.1 200 OK\r\n\r\n").slowly(100ms), false},
        LateCase{"head_stalls_after_the_status",
                 Reply::bytes("HTTP/1.1 200 OK\r\nServer: s").holdingOpen(), true},
        LateCase{"body_stalls",
                 Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc").holdingOpen(),
                 true},
        LateCase{
            "body_never_comes",
            Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2000000000\r\n\r\n").holdingOpen(),
            true}),
    [](const testing::TestParamInfo<LateCase>& info) { return info.param.name; });

// The server reads nothing, so the request cannot be sent whole.
TEST(PostFormOutOfTime, WhenTheRequestCannotBeSent) {
    net_test::ShortLimits limits;
    ScriptedServer server({Reply::bytes("").withoutReading().holdingOpen()});
    EXPECT_FALSE(net::postForm(std::string(32 << 20, 'd'), urlOf(server, "/r")));
}

TEST(PostFormOutOfTime, WhenTheConnectionIsNeverAnswered) {
    net_test::FullListener listener;
    if (!listener.full()) {
        GTEST_SKIP() << "this system answers every connection attempt";
    }
    net_test::ShortLimits limits;
    EXPECT_FALSE(net::postForm("x", "http://127.0.0.1:" + std::to_string(listener.port()) + "/r"));
}

}  // namespace
