// A library built with the publisher's key (this program links update/BuiltInKey.cpp built with
// FENWIX_BUILT_IN_UPDATE_KEY, the key of Signer(42)) and a store that names another key: the
// key built in decides.
#include "settings/Settings.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/ScriptedServer.h"
#include "tests/update/signing_support.h"
#include "update/PublisherKey.h"
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenwix_test {
namespace {

using orvak::morliq::UpdateInformation;

// Runs whole update checks against a scripted local server and looks at what they leave behind in
// the registry, the ad records and the ad folders. Two ads are stored before each test, and an
// accepted answer may withdraw one of them, so a surviving ad 5 shows that an answer was refused.
// The checks return 3 for a refused answer and 0 for an accepted one that offers no update.
const std::string kHead = "HTTP/1.1 200 OK\r\n\r\n";

class BuiltInKeyTest : public AdFolderTest {
protected:
    void SetUp() override {
        AdFolderTest::SetUp();
        storePresentAd(4, "http://archive.invalid/4.zip", "3");
        storePresentAd(5, "http://archive.invalid/5.zip", "3");
    }

    // The check's result for an answer that keeps ad 4 and withdraws ad 5, signed by signer.
    static int check(const Signer& signer) {
        SignedParts parts;
        parts.answer =
            "CheckDownloadableUpdate\r\nfalse\r\n2.0\r\n1\r\n4\r\n3\r\nhttp://archive.invalid/"
            "4.zip\r\n";
        parts.archives = {{4, "archive 4"}};
        ScriptedServer service({Reply::bytes(kHead + signedBody(parts, signer))});
        UpdateInformation info(50);
        update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);
        return info.getUpdateResult();
    }
};

TEST_F(BuiltInKeyTest, IsTheKeyThisProgramWasBuiltWith) {
    EXPECT_EQ(Signer(42).publicKey(), update::builtInUpdateKey());
}

TEST_F(BuiltInKeyTest, DecidesOverTheStoresKey) {
    const Signer builtIn(42);
    const Signer stored(43);
    setText("SOFTWARE\\Orvak", "updatekey", stored.publicKey());
    // The key has to be in the store before the settings are read, or the check would run without
    // a competing key.
    ASSERT_TRUE(settings::readSettings());

    // The refused answer goes first: once the accepted one has removed ad 5, nothing could show
    // that a refusal leaves it alone.
    EXPECT_EQ(3, check(stored));
    EXPECT_EQ((std::vector<std::string>{"4", "5"}), subkeys(kAdsKey));
    EXPECT_EQ((std::vector<std::string>{"4", "5"}), sortedKeys(ads::adRecords()));
    EXPECT_TRUE(exists(adFolder(5) + "/index.html"));

    EXPECT_EQ(0, check(builtIn));
    EXPECT_EQ(std::vector<std::string>{"4"}, subkeys(kAdsKey));
    EXPECT_EQ(std::vector<std::string>{"4"}, sortedKeys(ads::adRecords()));
    EXPECT_FALSE(exists(adFolder(5)));
}

TEST_F(BuiltInKeyTest, HoldsWithoutAKeyInTheStore) {
    // This answer is unsigned and lists 0 ads. If it were accepted, both stored ads would be
    // withdrawn, so their survival shows that a signature is still demanded.
    ScriptedServer service(
        {Reply::bytes(kHead + "CheckDownloadableUpdate\r\nfalse\r\n2.0\r\n0\r\n")});
    UpdateInformation info(50);
    update::requestUpdateInfo("127.0.0.1", service.port(), "/update", 50, 12, "1.0", &info);
    EXPECT_EQ(3, info.getUpdateResult());
    EXPECT_EQ((std::vector<std::string>{"4", "5"}), subkeys(kAdsKey));
}

}  // namespace
}  // namespace fenwix_test
