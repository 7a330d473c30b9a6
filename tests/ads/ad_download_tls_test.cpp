// An ad's archive at an "https://" address, against nginx with a certificate made for each case
// and the test's CA pinned as "updateca": only through a certificate that passes every check is
// the archive fetched; after any other nothing of it is left.
#include "ads/AdRecord.h"
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/TlsSite.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using Certificate = TlsSite::Certificate;

struct TlsFetchCase {
    const char* name;
    Certificate certificate;
    bool fetched;
};

void PrintTo(const TlsFetchCase& row, std::ostream* out) {
    *out << row.name;
}

class AdDownloadOverTls : public AdFolderTest, public testing::WithParamInterface<TlsFetchCase> {};

TEST_P(AdDownloadOverTls, FetchesOnlyThroughAGoodCertificate) {
    const TlsFetchCase& row = GetParam();
    TlsSite site(row.certificate);
    site.put("/ads/7.zip", "archive bytes");
    settings::current.updateCa = site.caFile();

    EXPECT_EQ(
        newAd(7, "")->downloadToFile(site.url("/ads/7.zip"), sandbox_ + "\\ad\\tmparchive.zip"),
        row.fetched);
    if (row.fetched) {
        EXPECT_EQ(readFile(sandbox_ + "/ad/tmparchive.zip"), "archive bytes");
    } else {
        EXPECT_EQ(treeOf(sandbox_), std::vector<std::string>{"ads/"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, AdDownloadOverTls,
    testing::Values(TlsFetchCase{"good", Certificate::good, true},
                    TlsFetchCase{"wrong_host_name", Certificate::wrongHost, false},
                    TlsFetchCase{"expired", Certificate::expired, false},
                    TlsFetchCase{"self_signed", Certificate::selfSigned, false},
                    TlsFetchCase{"untrusted_ca", Certificate::otherCa, false}),
    [](const testing::TestParamInfo<TlsFetchCase>& info) { return info.param.name; });

}  // namespace
}  // namespace fenwix_test
