// The update check over TLS ("updatetls"), against nginx with a certificate made for each case
// and the test's CA pinned as "updateca": only a certificate that passes every check gives an
// answer; any other failure is result 3, as a refused connection is.
#include "fenwix.h"
#include "settings/Settings.h"
#include "tests/support/ServicesTest.h"
#include "tests/support/TlsSite.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

namespace fenwix_test {
namespace {

using Certificate = TlsSite::Certificate;

const char* const kAnswer = "CheckDownloadableUpdate\r\ntrue\r\n1.1\r\n1\r\nFaster.\r\n0\r\n";

struct TlsCheckCase {
    const char* name;
    Certificate certificate;
    // The "updatetls" setting.
    int tls;
    int result;
    // Requests nginx logs: none past a failed handshake.
    std::size_t logged;
};

void PrintTo(const TlsCheckCase& row, std::ostream* out) {
    *out << row.name;
}

class UpdateCheckOverTls : public ServicesTest, public testing::WithParamInterface<TlsCheckCase> {};

TEST_P(UpdateCheckOverTls, AnswersOnlyThroughAGoodCertificate) {
    const TlsCheckCase& row = GetParam();
    TlsSite site(row.certificate);
    site.put("/update", kAnswer);
    settings::current.updateTls = row.tls;
    settings::current.updateCa = site.caFile();
    orvak::morliq::UpdateInformation info(50);

    update::requestUpdateInfo("localhost", site.port(), "/update", 50, 12, "1.0", &info);
    EXPECT_EQ(info.getUpdateResult(), row.result);
    EXPECT_EQ(std::string(info.getLatestVersion()), row.result == 1 ? "1.1" : "");
    EXPECT_EQ(site.requests(row.logged).size(), row.logged);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UpdateCheckOverTls,
    testing::Values(TlsCheckCase{"good", Certificate::good, 1, 1, 1},
                    TlsCheckCase{"wrong_host_name", Certificate::wrongHost, 1, 3, 0},
                    TlsCheckCase{"expired", Certificate::expired, 1, 3, 0},
                    TlsCheckCase{"self_signed", Certificate::selfSigned, 1, 3, 0},
                    TlsCheckCase{"untrusted_ca", Certificate::otherCa, 1, 3, 0},
                    // Without the setting the check speaks plain HTTP, which a TLS port refuses.
                    TlsCheckCase{"plain_to_a_tls_port", Certificate::good, 0, 3, 1}),
    [](const testing::TestParamInfo<TlsCheckCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
