// The library's exchanges over TLS against nginx with certificates made for each case from a CA
// of the test's own, pinned, and against peers that do not speak TLS as they should. A
// certificate that fails any check, and a handshake that fails or stalls, end the exchange as a
// refused connection does: nothing is sent in the clear, nothing is read.
#include "net/Http.h"
#include "tests/net/short_limits.h"
#include "tests/net/tls_exchanges.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using fenwix_test::NginxServer;
using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using fenwix_test::TlsSite;
using Certificate = fenwix_test::TlsSite::Certificate;

// The test CA pinned: the path of its PEM file, or its PEM text.
enum class Pin { file, text };

struct CertificateCase {
    const char* name;
    Certificate certificate;
    Pin pin;
    // The host the client asks for (the certificates are for localhost and 127.0.0.1).
    const char* host;
    bool accepted;
};

void PrintTo(const CertificateCase& row, std::ostream* out) {
    *out << row.name;
}

class TlsCertificate : public testing::TestWithParam<CertificateCase> {};

TEST_P(TlsCertificate, IsCheckedAsABrowserDoes) {
    const CertificateCase& row = GetParam();
    TlsSite site(row.certificate);
    net_test::expectExchanges(site, row.host, row.pin == Pin::file ? site.caFile() : site.caText(),
                              row.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsCertificate,
    testing::Values(
        CertificateCase{"good_pinned_as_a_file", Certificate::good, Pin::file, "localhost", true},
        CertificateCase{"good_pinned_as_text", Certificate::good, Pin::text, "localhost", true},
        CertificateCase{"good_for_the_address", Certificate::good, Pin::file, "127.0.0.1", true},
        CertificateCase{"wrong_host_name", Certificate::wrongHost, Pin::file, "localhost", false},
        CertificateCase{"address_not_in_the_certificate", Certificate::wrongHost, Pin::file,
                        "127.0.0.1", false},
        CertificateCase{"expired", Certificate::expired, Pin::file, "localhost", false},
        CertificateCase{"self_signed", Certificate::selfSigned, Pin::file, "localhost", false},
        CertificateCase{"untrusted_ca", Certificate::otherCa, Pin::file, "localhost", false}),
    [](const testing::TestParamInfo<CertificateCase>& info) { return info.param.name; });

struct PinCase {
    const char* name;
    std::string pin;
};

void PrintTo(const PinCase& row, std::ostream* out) {
    *out << row.name;
}

class TlsUnusablePin : public testing::TestWithParam<PinCase> {};

// A pin that holds no certificate trusts nothing; it never falls back on the system's store.
TEST_P(TlsUnusablePin, RefusesEveryServer) {
    TlsSite site(Certificate::good);
    EXPECT_FALSE(net::postForm("x", site.url("/report"), GetParam().pin));
    EXPECT_TRUE(site.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsUnusablePin,
    testing::Values(PinCase{"missing_file", "/nonexistent/fenwix-ca.pem"},
                    PinCase{"text_that_is_no_certificate",
                            "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                            "-----END CERTIFICATE-----\n"}),
    [](const testing::TestParamInfo<PinCase>& info) { return info.param.name; });

// ---- Peers that do not finish a handshake ----

std::string reportUrl(int port) {
    return "https://127.0.0.1:" + std::to_string(port) + "/report";
}

TEST(TlsHandshake, ThatStallsEndsWithinTheLimits) {
    // 300 ms of silence and 1.5 s for the exchange: the peer accepts, reads and never answers.
    net_test::ShortLimits limits;
    ScriptedServer server({Reply::never()});
    EXPECT_FALSE(net::postForm("x", reportUrl(server.port())));
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(TlsHandshake, WithAPeerThatClosesAtOnceFails) {
    ScriptedServer server({Reply::closeAtOnce()});
    EXPECT_FALSE(net::postForm("x", reportUrl(server.port())));
}

TEST(TlsHandshake, ToAPlainHttpPortFails) {
    NginxServer nginx;
    nginx.put("/page.txt", net_test::kTlsPage);
    EXPECT_EQ(
        net_test::fetch("https://127.0.0.1:" + std::to_string(nginx.port()) + "/page.txt", ""),
        "no connection");
    EXPECT_FALSE(net::postForm("x", reportUrl(nginx.port())));
}

}  // namespace
