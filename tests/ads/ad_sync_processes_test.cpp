// Two games synchronising the same ads at about the same moment, each in a process of its own,
// against a real nginx: whatever either of them registers must be whole on disk, both when its
// synchronisation returns and once both have ended.
#include "ads/AdSync.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/NginxServer.h"
#include "tests/support/SelfProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;

constexpr int kRounds = 6;
constexpr int kAdsPerRound = 3;
// Enough files that an ad takes far longer to unpack than the second game's delay: under Wine a
// file takes milliseconds to make, on Linux a small part of one.
#ifdef _WIN32
constexpr int kFilesPerAd = 150;
#else
constexpr int kFilesPerAd = 2500;
#endif

// The page comes first, so an ad that is half written already looks present.
std::vector<ZipEntry> adEntries(int id) {
    std::vector<ZipEntry> entries = {{"index.html", "ad " + std::to_string(id)}, {"img/", ""}};
    for (int i = 0; i < kFilesPerAd; ++i) {
        entries.push_back({"img/" + std::to_string(i) + ".gif", std::to_string(id * i)});
    }
    return entries;
}

Tree treeOfAd(int id) {
    Tree tree;
    for (const ZipEntry& entry : adEntries(id)) {
        tree.push_back(entry.name);
    }
    std::sort(tree.begin(), tree.end());
    return tree;
}

class AdSyncProcesses : public AdFolderTest {
protected:
    // Runs the synchronisation of ids in two child processes, the second one starting lateMs
    // after the first.
    void synchronizeInTwoProcesses(const std::vector<int>& ids, int lateMs) {
        std::string announced;
        for (int id : ids) {
            announced +=
                std::to_string(id) + " " + nginx_.url("/" + std::to_string(id) + ".zip") + "\n";
        }
        const std::string go = dir_ + "/go";
        std::filesystem::remove(go);
        std::vector<std::unique_ptr<SelfProcess>> games;
        for (int i = 0; i < 2; ++i) {
            games.push_back(std::make_unique<SelfProcess>(
                "AdSyncChild.DISABLED_Synchronize",
                std::vector<std::string>{
                    "FENWIX_TEST_SYNC_STORE=" + dir_,
                    "FENWIX_TEST_SYNC_ADS=" + settings::current.adDir, "FENWIX_TEST_SYNC_GO=" + go,
                    "FENWIX_TEST_SYNC_ANNOUNCED=" + announced,
                    "FENWIX_TEST_SYNC_LATE_MS=" + std::to_string(i * lateMs)}));
        }
        writeFile(go, "");
        for (const auto& game : games) {
            EXPECT_EQ(0, game->wait());
        }
    }

    NginxServer nginx_;
};

TEST_F(AdSyncProcesses, RegisterOnlyWholeAds) {
    // The second game starts while the first one unpacks, or at the same moment.
    const int lateMs[kRounds] = {0, 10, 25, 40, 60, 90};
    for (int round = 0; round < kRounds; ++round) {
        std::vector<int> ids;
        for (int i = 1; i <= kAdsPerRound; ++i) {
            const int id = 10 * round + i;
            nginx_.put("/" + std::to_string(id) + ".zip", zipBytes(adEntries(id)));
            ids.push_back(id);
        }
        synchronizeInTwoProcesses(ids, lateMs[round]);

        const std::vector<std::string> registered = subkeys(kAdsKey);
        EXPECT_EQ(kAdsPerRound, static_cast<int>(registered.size())) << "round " << round;
        for (const std::string& id : registered) {
            EXPECT_EQ(treeOfAd(std::stoi(id)), treeOf(adFolder(std::stoi(id))))
                << "ad " << id << " in round " << round;
        }
        Tree folders;
        for (const std::string& id : registered) {
            folders.push_back(id);
        }
        Tree onDisk;
        for (const auto& entry : std::filesystem::directory_iterator(settings::current.adDir)) {
            onDisk.push_back(entry.path().filename().string());
        }
        std::sort(onDisk.begin(), onDisk.end());
        EXPECT_EQ(folders, onDisk) << "round " << round;
    }
}

// One of the two games: loads the catalogue from the shared store, waits for the signal to go
// (and then as long as it is told), synchronises the announced ads and finds every ad of its
// catalogue whole on disk.
TEST(AdSyncChild, DISABLED_Synchronize) {
    const char* store = std::getenv("FENWIX_TEST_SYNC_STORE");
    ASSERT_NE(store, nullptr);
#ifndef _WIN32
    // On Windows the machine store is the registry both processes share.
    platform::selectRegistry({std::string(store) + "/registry.db", true, ""});
#endif
    resetSharedState();
    settings::current.adDir = std::getenv("FENWIX_TEST_SYNC_ADS");
    settings::current.adDownloadSeconds = 600;
    ads::loadCatalogues();
    const Counted<core::Vector> announced(new core::Vector);
    std::istringstream lines(std::getenv("FENWIX_TEST_SYNC_ANNOUNCED"));
    int id = 0;
    std::string url;
    while (lines >> id >> url) {
        announced->add(newAd(id, url).get());
    }
    const std::string go = std::getenv("FENWIX_TEST_SYNC_GO");
    while (!exists(go)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::atoi(std::getenv("FENWIX_TEST_SYNC_LATE_MS"))));
    ads::synchronizeAds(announced.get());
    for (const std::string& key : catalogueKeys()) {
        EXPECT_EQ(treeOfAd(std::stoi(key)), treeOf(settings::current.adDir + "/" + key))
            << "ad " << key;
    }
}

}  // namespace
}  // namespace fenwix_test
