// The TLS exchanges on Linux where only Linux can set them up: the system's trust store, which
// SSL_CERT_FILE names, and nginx passing a report on to a scripted peer.
#include "net/Http.h"
#include "tests/net/tls_exchanges.h"
#include "tests/support/Environment.h"
#include "tests/support/ScriptedServer.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

namespace {

using fenwix_test::Reply;
using fenwix_test::ScriptedServer;
using fenwix_test::TlsSite;
using Certificate = fenwix_test::TlsSite::Certificate;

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

struct StoreCase {
    const char* name;
    Certificate certificate;
    // SSL_CERT_FILE is the test CA's file; else the machine's own store, without the test CA.
    bool testCaIsTheStore;
    bool accepted;
};

void PrintTo(const StoreCase& row, std::ostream* out) {
    *out << row.name;
}

class TlsSystemStore : public testing::TestWithParam<StoreCase> {};

// Without a pin the system's store decides, as OpenSSL's default locations give it.
TEST_P(TlsSystemStore, DecidesWithoutAPin) {
    const StoreCase& row = GetParam();
    TlsSite site(row.certificate);
    const CertificateFile store(row.testCaIsTheStore ? site.caFile().c_str() : nullptr);
    net_test::expectExchanges(site, "localhost", "", row.accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TlsSystemStore,
    testing::Values(StoreCase{"good", Certificate::good, true, true},
                    StoreCase{"ca_not_in_the_machines_store", Certificate::good, false, false},
                    StoreCase{"wrong_host_name", Certificate::wrongHost, true, false},
                    StoreCase{"expired", Certificate::expired, true, false},
                    StoreCase{"self_signed", Certificate::selfSigned, true, false},
                    StoreCase{"untrusted_ca", Certificate::otherCa, true, false}),
    [](const testing::TestParamInfo<StoreCase>& info) { return info.param.name; });

TEST(TlsUnusablePinFile, WithoutACertificateRefusesEveryServer) {
    TlsSite site(Certificate::good);
    const CertificateFile store(site.caFile().c_str());
    EXPECT_FALSE(net::postForm("x", site.url("/report"), "/dev/null"));
    EXPECT_TRUE(site.requests().empty());
}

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
    TlsSite site(Certificate::good, "        location = /relay { proxy_pass http://127.0.0.1:" +
                                        std::to_string(peer.port()) + "; }\n");
    const std::string report = everyByte(40000);

    EXPECT_TRUE(net::postForm(report, site.url("/relay"), site.caFile()));
    ASSERT_EQ(peer.requests().size(), 1u);
    const std::string request = peer.requests()[0];
    const std::string body = "data=" + net::urlEncode(report);
    ASSERT_GE(request.size(), body.size());
    EXPECT_EQ(request.substr(request.size() - body.size()), body);
    EXPECT_NE(request.find("\r\nContent-Length: " + std::to_string(body.size()) + "\r\n"),
              std::string::npos);
}

}  // namespace
