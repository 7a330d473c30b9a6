// Windows has no TLS backend yet: an https:// exchange fails as a refused connection does, and
// not a byte of it goes out in the clear.
#include "net/Exchange.h"
#include "net/Http.h"
#include "tests/support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;

TEST(TlsOnWindows, HttpsFailsWithoutSendingAByte) {
    ScriptedServer server({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"),
                           Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    const std::string base = "https://127.0.0.1:" + std::to_string(server.port());
    net::Url parts;
    ASSERT_TRUE(net::urlSplit((base + "/7.zip").c_str(), &parts));
    net::Exchange exchange;

    EXPECT_FALSE(exchange.connect(parts));
    EXPECT_FALSE(net::postForm("x", base + "/report"));
    ASSERT_TRUE(server.waitForServed(2));
    EXPECT_EQ(server.requests(), (std::vector<std::string>{"", ""}));
}

}  // namespace
