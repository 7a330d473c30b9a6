// The library's exchanges over TLS against nginx with certificates made for each case from a CA
// of the test's own, and against peers that do not speak TLS as they should. A certificate
// that fails any check, and a handshake that fails or stalls, end the exchange as a refused
// connection does: nothing is sent in the clear, nothing is read.
#include "net/Body.h"
#include "net/Exchange.h"
#include "net/Http.h"
#include "tests/net/short_limits.h"
#include "tests/support/Environment.h"
#include "tests/support/NginxServer.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using fenwix_test::NginxServer;
using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using fenwix_test::TlsSite;
using Certificate = fenwix_test::TlsSite::Certificate;

const char* const kPage = "the page over TLS\n";
// POSTs to it are answered without a file behind them.
const char* const kReportLocation = "        location = /report { return 200 \"taken\"; }\n";

// What the client trusts.
enum class Trust {
    // The test CA pinned: the path of its PEM file, or its PEM text.
    pinnedFile,
    pinnedText,
    // No pin: the system's store, which SSL_CERT_FILE makes the test CA's file alone.
    systemStoreIsTheTestCa,
    // No pin, the machine's own store: the test CA is not in it.
    systemStore,
};

// The client's environment names the trust store of one test, and the machine's again after it.
class CertificateFile {
public:
    explicit CertificateFile(const char* file) {
        const char* before = std::getenv("SSL_CERT_FILE");
        had_ = before != nullptr;
        before_ = had_ ? before : "";
        if (file != nullptr) {
            fenwix_test::setEnvironment("SSL_CERT_FILE", file);
        }
    }
    CertificateFile(const CertificateFile&) = delete;
    CertificateFile& operator=(const CertificateFile&) = delete;
    ~CertificateFile() {
        if (had_) {
            fenwix_test::setEnvironment("SSL_CERT_FILE", before_);
        } else {
            fenwix_test::unsetEnvironment("SSL_CERT_FILE");
        }
    }

private:
    bool had_;
    std::string before_;
};

// A GET of url through the exchange: the body when the exchange ran, "no connection" when it
// could not be made.
std::string fetch(const std::string& url, const std::string& pinnedCa) {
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

struct CertificateCase {
    const char* name;
    Certificate certificate;
    Trust trust;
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
    TlsSite site(row.certificate, kReportLocation);
    site.put("/page.txt", kPage);
    const CertificateFile store(row.trust == Trust::systemStoreIsTheTestCa ? site.caFile().c_str()
                                                                           : nullptr);
    const std::string pin = row.trust == Trust::pinnedFile   ? site.caFile()
                            : row.trust == Trust::pinnedText ? site.caText()
                                                             : std::string();
    const std::string base = "https://" + std::string(row.host) + ":" + std::to_string(site.port());

    EXPECT_EQ(fetch(base + "/page.txt", pin), row.accepted ? kPage : "no connection");
    EXPECT_EQ(net::postForm("report text", base + "/report", pin), row.accepted);
    if (row.accepted) {
        EXPECT_EQ(site.requests(2),
                  (std::vector<std::string>{"GET /page.txt HTTP/1.1", "POST /report HTTP/1.1"}));
    } else {
        EXPECT_TRUE(site.requests().empty()) << "no request is sent past a failed handshake";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsCertificate,
    testing::Values(CertificateCase{"good_pinned_as_a_file", Certificate::good, Trust::pinnedFile,
                                    "localhost", true},
                    CertificateCase{"good_pinned_as_text", Certificate::good, Trust::pinnedText,
                                    "localhost", true},
                    CertificateCase{"good_for_the_address", Certificate::good, Trust::pinnedFile,
                                    "127.0.0.1", true},
                    CertificateCase{"good_from_the_system_store", Certificate::good,
                                    Trust::systemStoreIsTheTestCa, "localhost", true},
                    CertificateCase{"ca_not_in_the_system_store", Certificate::good,
                                    Trust::systemStore, "localhost", false},
                    CertificateCase{"wrong_host_name", Certificate::wrongHost, Trust::pinnedFile,
                                    "localhost", false},
                    CertificateCase{"wrong_host_name_from_the_system_store", Certificate::wrongHost,
                                    Trust::systemStoreIsTheTestCa, "localhost", false},
                    CertificateCase{"address_not_in_the_certificate", Certificate::wrongHost,
                                    Trust::pinnedFile, "127.0.0.1", false},
                    CertificateCase{"expired", Certificate::expired, Trust::pinnedFile, "localhost",
                                    false},
                    CertificateCase{"self_signed", Certificate::selfSigned, Trust::pinnedFile,
                                    "localhost", false},
                    CertificateCase{"self_signed_from_the_system_store", Certificate::selfSigned,
                                    Trust::systemStoreIsTheTestCa, "localhost", false},
                    CertificateCase{"untrusted_ca", Certificate::otherCa, Trust::pinnedFile,
                                    "localhost", false},
                    CertificateCase{"untrusted_ca_from_the_system_store", Certificate::otherCa,
                                    Trust::systemStoreIsTheTestCa, "localhost", false}),
    [](const testing::TestParamInfo<CertificateCase>& info) { return info.param.name; });

struct PinCase {
    const char* name;
    // "<dir>" stands for a folder of the test's own.
    std::string pin;
};

void PrintTo(const PinCase& row, std::ostream* out) {
    *out << row.name;
}

class TlsUnusablePin : public testing::TestWithParam<PinCase> {};

// A pin that holds no certificate trusts nothing; it never falls back on the system's store.
TEST_P(TlsUnusablePin, RefusesEveryServer) {
    TlsSite site(Certificate::good, kReportLocation);
    const CertificateFile store(site.caFile().c_str());
    EXPECT_FALSE(net::postForm("x", site.url("/report"), GetParam().pin));
    EXPECT_TRUE(site.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsUnusablePin,
    testing::Values(PinCase{"missing_file", "/nonexistent/fenwix-ca.pem"},
                    PinCase{"file_without_a_certificate", "/dev/null"},
                    PinCase{"text_that_is_no_certificate",
                            "-----BEGIN CERTIFICATE-----\nbm90IGEgY2VydGlmaWNhdGU=\n"
                            "-----END CERTIFICATE-----\n"}),
    [](const testing::TestParamInfo<PinCase>& info) { return info.param.name; });

// ---- Peers that do not finish a handshake ----

TEST(TlsHandshake, ThatStallsEndsWithinTheLimits) {
    // 300 ms of silence and 1.5 s for the exchange: the peer accepts, reads and never answers.
    net_test::ShortLimits limits;
    ScriptedServer server({Reply::never()});
    EXPECT_FALSE(
        net::postForm("x", "https://127.0.0.1:" + std::to_string(server.port()) + "/report"));
    EXPECT_EQ(server.seen().size(), 1u);
}

TEST(TlsHandshake, WithAPeerThatClosesAtOnceFails) {
    ScriptedServer server({Reply::closeAtOnce()});
    EXPECT_FALSE(
        net::postForm("x", "https://127.0.0.1:" + std::to_string(server.port()) + "/report"));
}

TEST(TlsHandshake, ToAPlainHttpPortFails) {
    NginxServer nginx;
    nginx.put("/page.txt", kPage);
    EXPECT_EQ(fetch("https://127.0.0.1:" + std::to_string(nginx.port()) + "/page.txt", ""),
              "no connection");
    EXPECT_FALSE(
        net::postForm("x", "https://127.0.0.1:" + std::to_string(nginx.port()) + "/page.txt"));
}

// ---- A report through TLS ----

// Bytes of every value, many times over, so that the post takes many TLS records and partial
// writes, and a byte lost or changed in them shows.
std::string everyByte(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = static_cast<char>(1 + i % 255);
    }
    return text;
}

TEST(TlsReport, ArrivesWhole) {
    // nginx ends TLS and passes the post on to the scripted peer, which records its bytes.
    ScriptedServer peer({Reply::bytes("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok")});
    TlsSite site(Certificate::good, "        location = /report { proxy_pass http://127.0.0.1:" +
                                        std::to_string(peer.port()) + "; }\n");
    const std::string report = everyByte(40000);

    EXPECT_TRUE(net::postForm(report, site.url("/report"), site.caFile()));
    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string request = peer.requests()[0];
    const std::string body = "data=" + net::urlEncode(report);
    ASSERT_GE(request.size(), body.size());
    EXPECT_EQ(request.substr(request.size() - body.size()), body);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos);
}

}  // namespace
