// The library's exchange against a real server: nginx serving files from a folder, as the update
// service and the ad downloads do.
#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Http.h"
#include "tests/net/client.h"
#include "tests/support/NginxServer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using net_test::text;

// Larger than the pieces a body is read in, and not a multiple of them.
std::string servedBytes() {
    std::string bytes(600 * 1024 + 7, '\0');
    std::mt19937 random(7);
    for (char& byte : bytes) {
        byte = static_cast<char>(random());
    }
    return bytes;
}

std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

struct FetchCase {
    const char* name;
    std::string target;
    std::string status;
    bool served;
};

// Rows print as their names.
void PrintTo(const FetchCase& row, std::ostream* out) {
    *out << row.name;
}

class NginxFetch : public testing::TestWithParam<FetchCase> {
protected:
    void SetUp() override {
        nginx_.put("/dl/file.bin", bytes_);
        saved_ = std::filesystem::temp_directory_path() /
                 ("fenwix-net-" + std::to_string(std::random_device()()) + ".bin");
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove(saved_, ignored);
    }

    fenwix_test::NginxServer nginx_;
    const std::string bytes_ = servedBytes();
    std::filesystem::path saved_;
};

TEST_P(NginxFetch, ReadsTheHeadAndSavesTheBodyWhole) {
    const FetchCase& row = GetParam();
    net::Url url;
    ASSERT_TRUE(net::urlSplit(nginx_.url(row.target).c_str(), &url));
    net::Exchange exchange;
    ASSERT_TRUE(exchange.connect(url));
    exchange.send(net::getRequest(url.path, url.host));
    net::ResponseHead head;
    net::readResponseHead(exchange.input(), &head);
    EXPECT_EQ(text(head.statusLine), row.status);
    if (row.served) {
        EXPECT_EQ(head.contentLength, static_cast<std::int64_t>(bytes_.size()));
        EXPECT_TRUE(net::saveBody(exchange.input(), head.contentLength, saved_.string()));
        EXPECT_TRUE(readFile(saved_) == bytes_) << "the saved body differs from the file";
    } else {
        EXPECT_GT(head.contentLength, 0);
        net::discardBody(exchange.input(), head.contentLength);
    }
    EXPECT_EQ(nginx_.requests(1), std::vector<std::string>{"GET " + row.target + " HTTP/1.1"});
}

INSTANTIATE_TEST_SUITE_P(
    Rows, NginxFetch,
    testing::Values(FetchCase{"file", "/dl/file.bin", "HTTP/1.1 200 OK", true},
                    FetchCase{"query_ignored", "/dl/file.bin?v=%31&g=2", "HTTP/1.1 200 OK", true},
                    FetchCase{"missing_file", "/dl/other.bin", "HTTP/1.1 404 Not Found", false}),
    [](const testing::TestParamInfo<FetchCase>& info) { return info.param.name; });

}  // namespace
