#include "net/Http.h"
#include "tests/net/client.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using net_test::Client;
using net_test::text;
using namespace std::string_literals;

struct SplitCase {
    const char* name;
    const char* url;
    bool accepted;
    const char* host;
    int port;
    const char* path;
};

// Rows print as their names.
void PrintTo(const SplitCase& row, std::ostream* out) {
    *out << row.name;
}

class UrlSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(UrlSplit, TakesTheUrlApart) {
    const SplitCase& row = GetParam();
    net::Url parts;
    ASSERT_EQ(net::urlSplit(row.url, &parts), row.accepted);
    if (row.accepted) {
        EXPECT_EQ(text(parts.host), row.host);
        EXPECT_EQ(parts.port, row.port);
        EXPECT_EQ(text(parts.path), row.path);
        const std::string scheme = std::string(row.url).substr(0, 8);
        EXPECT_EQ(parts.secure, scheme == "https://" || scheme == "HTTPS://");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UrlSplit,
    testing::Values(SplitCase{"port_path_and_query_case_kept", "HTTP://Host:8080/path/r.jsp?a=1",
                              true, "Host", 8080, "/path/r.jsp?a=1"},
                    SplitCase{"default_port", "http://host/dir/f.zip", true, "host", 80,
                              "/dir/f.zip"},
                    SplitCase{"root_path", "http://10.0.0.1/", true, "10.0.0.1", 80, "/"},
                    SplitCase{"no_path", "http://host", true, "host", 80, "/"},
                    SplitCase{"port_without_path", "http://host:8080", true, "host", 8080, "/"},
                    SplitCase{"first_colon_is_the_port_separator_even_in_the_path",
                              "http://h/x:81/y", true, "h/x", 81, "/y"},
                    SplitCase{"https_default_port", "HTTPS://host/a?b", true, "host", 443, "/a?b"},
                    SplitCase{"https_port_given", "https://host:8443", true, "host", 8443, "/"},
                    SplitCase{"ftp_refused", "ftp://x/", false, "", 0, ""},
                    SplitCase{"scheme_without_slashes_refused", "http:x/", false, "", 0, ""},
                    SplitCase{"scheme_not_at_the_start_refused", " http://x/", false, "", 0, ""}),
    [](const testing::TestParamInfo<SplitCase>& info) { return info.param.name; });

struct EncodeCase {
    const char* name;
    std::string text;
    const char* encoded;
};

void PrintTo(const EncodeCase& row, std::ostream* out) {
    *out << row.name;
}

class UrlEncode : public testing::TestWithParam<EncodeCase> {};

TEST_P(UrlEncode, KeepsLettersOnly) {
    EXPECT_EQ(net::urlEncode(GetParam().text), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UrlEncode,
    testing::Values(EncodeCase{"space_is_plus", "Hello World", "Hello+World"},
                    EncodeCase{"punctuation", "a-b_c.d", "a%2Db%5Fc%2Ed"},
                    EncodeCase{"digits_escaped", "100%", "%31%30%30%25"},
                    EncodeCase{"mixed", "Ab 1.x", "Ab+%31%2Ex"},
                    EncodeCase{"high_byte_unsigned", "\xE9", "%E9"},
                    EncodeCase{"highest_byte", "\xFF", "%FF"},
                    EncodeCase{"line_end", "\r\n", "%0D%0A"},
                    EncodeCase{"letter_bounds", "@AZ[`az{", "%40AZ%5B%60az%7B"},
                    EncodeCase{"empty", "", ""}, EncodeCase{"ends_at_nul", "ab\0cd"s, "ab"}),
    [](const testing::TestParamInfo<EncodeCase>& info) { return info.param.name; });

TEST(GetRequest, IsTheExactHead) {
    EXPECT_EQ(text(net::getRequest("/u.jsp?v=1&g=2", "example.org")),
              "GET /u.jsp?v=1&g=2 HTTP/1.1\r\nconnection: close\r\nhost: example.org\r\n\r\n");
}

struct NumberCase {
    const char* name;
    const char* text;
    std::int64_t value;
};

void PrintTo(const NumberCase& row, std::ostream* out) {
    *out << row.name;
}

class ParseNumber : public testing::TestWithParam<NumberCase> {};

TEST_P(ParseNumber, ReadsDecimalWithoutWrapping) {
    EXPECT_EQ(net::parseNumber(GetParam().text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ParseNumber,
    testing::Values(NumberCase{"plain", "42", 42}, NumberCase{"leading_white_space", " \t 7", 7},
                    NumberCase{"signs", "-12", -12}, NumberCase{"plus", "+5", 5},
                    NumberCase{"stops_at_other_characters", "12abc", 12},
                    NumberCase{"no_digits", "abc", 0}, NumberCase{"empty", "", 0},
                    NumberCase{"beyond_32_bits", "4294967301", INT64_C(4294967301)},
                    NumberCase{"largest", "9223372036854775807", INT64_MAX},
                    NumberCase{"beyond_64_bits_stays_largest", "99999999999999999999999",
                               INT64_MAX},
                    NumberCase{"beyond_64_bits_negative", "-99999999999999999999999", -INT64_MAX}),
    [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

struct HeadCase {
    const char* name;
    std::string answer;
    std::string status;
    std::int64_t contentLength;
    bool endsEarly;
};

void PrintTo(const HeadCase& row, std::ostream* out) {
    *out << row.name;
}

class ReadResponseHead : public testing::TestWithParam<HeadCase> {};

TEST_P(ReadResponseHead, ReadsStatusAndContentLength) {
    const HeadCase& row = GetParam();
    ScriptedServer server({Reply::bytes(row.answer).withoutReading()});
    Client client(server);
    net::ResponseHead head;
    bool endedEarly = false;
    try {
        net::readResponseHead(client.in(), &head);
    } catch (const core::EOFException&) {
        endedEarly = true;
    }
    EXPECT_EQ(endedEarly, row.endsEarly);
    EXPECT_EQ(text(head.statusLine), row.status);
    EXPECT_EQ(head.contentLength, row.contentLength);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReadResponseHead,
    testing::Values(
        HeadCase{"content_length", "HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nbody",
                 "HTTP/1.1 200 OK", 12, false},
        HeadCase{"upper_case_name", "HTTP/1.1 200 OK\r\nCONTENT-LENGTH: 12\r\n\r\n",
                 "HTTP/1.1 200 OK", 12, false},
        HeadCase{"no_space_after_colon", "HTTP/1.1 200 OK\r\ncontent-length:7\r\n\r\n",
                 "HTTP/1.1 200 OK", 7, false},
        HeadCase{"several_spaces_before_value", "HTTP/1.1 200 OK\r\nContent-Length:    42\r\n\r\n",
                 "HTTP/1.1 200 OK", 42, false},
        HeadCase{"leading_space_not_recognised", "HTTP/1.1 200 OK\r\n Content-Length: 12\r\n\r\n",
                 "HTTP/1.1 200 OK", 0, false},
        HeadCase{"other_name_ending_alike", "HTTP/1.1 200 OK\r\nX-Content-Length: 12\r\n\r\n",
                 "HTTP/1.1 200 OK", 0, false},
        HeadCase{"later_line_wins",
                 "HTTP/1.1 200 OK\r\nContent-Length: 12\r\nServer: s\r\nContent-Length: 5\r\n\r\n",
                 "HTTP/1.1 200 OK", 5, false},
        HeadCase{"none", "HTTP/1.1 200 OK\r\nServer: s\r\n\r\nbody", "HTTP/1.1 200 OK", 0, false},
        HeadCase{"lf_line_ends", "HTTP/1.0 404 Not Found\nContent-Length: 3\n\nabc",
                 "HTTP/1.0 404 Not Found", 3, false},
        HeadCase{"empty_status_line_ends_the_head", "\r\nContent-Length: 5\r\n\r\n", "", 0, false},
        HeadCase{"cut_off_in_the_headers", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n",
                 "HTTP/1.1 200 OK", 9, true},
        HeadCase{"nothing", "", "", 0, true},
        HeadCase{"length_beyond_32_bits_not_wrapped",
                 "HTTP/1.1 200 OK\r\nContent-Length: 4294967306\r\n\r\n", "HTTP/1.1 200 OK",
                 INT64_C(4294967306), false},
        // Lines of 17, 19, 65498 and 2 bytes: the limit exactly.
        HeadCase{
            "head_of_64_KiB",
            "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX: " + std::string(65493, 'x') + "\r\n\r\nabc",
            "HTTP/1.1 200 OK", 3, false},
        // The empty line lies just beyond the limit.
        HeadCase{
            "head_beyond_64_KiB_ends_early",
            "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nX: " + std::string(65495, 'x') + "\r\n\r\nabc",
            "HTTP/1.1 200 OK", 3, true},
        HeadCase{"endless_status_line", std::string(100000, 'H'), "", 0, true}),
    [](const testing::TestParamInfo<HeadCase>& info) { return info.param.name; });

}  // namespace
