// What the TLS tests of both systems' programs share: a GET through an exchange and the two
// exchanges of a certificate's case.
#ifndef FENWIX_TESTS_NET_TLS_EXCHANGES_H
#define FENWIX_TESTS_NET_TLS_EXCHANGES_H

#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Http.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net_test {

inline const char* const kTlsPage = "the page over TLS\n";

// A GET of url through the exchange: the body when the exchange ran, "no connection" when it
// could not be made.
inline std::string fetch(const std::string& url, const std::string& pinnedCa) {
    net::Url parts;
    if (!net::urlSplit(url.c_str(), &parts)) {
        return "not split";
    }
    net::Exchange exchange;
    if (!exchange.connect(parts, pinnedCa)) {
        return "no connection";
    }
    exchange.send(net::getRequest(parts.path, parts.host));
    net::ResponseHead head;
    net::readResponseHead(exchange.input(), &head);
    std::string body;
    EXPECT_TRUE(net::readWholeBody(exchange.input(), head.contentLength, 1024, &body));
    return body;
}

// A GET and a report's post to site at host, trusting pin: both through, or neither with
// nothing sent.
inline void expectExchanges(const fenwix_test::TlsSite& site, const std::string& host,
                            const std::string& pin, bool accepted) {
    site.put("/page.txt", kTlsPage);
    const std::string base = "https://" + host + ":" + std::to_string(site.port());
    EXPECT_EQ(fetch(base + "/page.txt", pin), accepted ? kTlsPage : "no connection");
    EXPECT_EQ(net::postForm("report text", base + "/report", pin), accepted);
    if (accepted) {
        EXPECT_EQ(site.requests(2),
                  (std::vector<std::string>{"GET /page.txt HTTP/1.1", "POST /report HTTP/1.1"}));
    } else {
        EXPECT_TRUE(site.requests().empty()) << "no request is sent past a failed handshake";
    }
}

}  // namespace net_test

#endif
