// The fixture of the tests that unpack an ad's archive fetched from a real nginx.
#ifndef FENWIX_TESTS_ADS_ARCHIVE_FIXTURE_H
#define FENWIX_TESTS_ADS_ARCHIVE_FIXTURE_H

#include "ads/AdRecord.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/NginxServer.h"

#include <memory>
#include <string>
#include <vector>

namespace fenwix_test {

using Tree = std::vector<std::string>;

// One nginx per test suite; each test serves its archive as /ad.zip.
class ArchiveTest : public AdFolderTest {
protected:
    static void TearDownTestSuite() { server.reset(); }

    static NginxServer& nginx() {
        if (server == nullptr) {
            server = std::make_unique<NginxServer>();
        }
        return *server;
    }

    // download() of ad 7, whose archive is served as these bytes.
    static bool downloadArchive(const std::string& bytes) {
        nginx().put("/ad.zip", bytes);
        return newAd(7, nginx().url("/ad.zip"))->download();
    }

    static inline std::unique_ptr<NginxServer> server;
};

}  // namespace fenwix_test

#endif
