// Two games synchronising the same ads at about the same moment, each in a process of its own,
// against a real nginx: whatever either of them registers must be whole on disk, both when its
// synchronisation returns and once both have ended.
#include "ads/AdSync.h"
#include "tests/ads/ad_test_support.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NginxServer.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fenwix_test {
namespace {

using Tree = std::vector<std::string>;

constexpr int kRounds = 6;
constexpr int kAdsPerRound = 3;
constexpr int kFilesPerAd = 2500;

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
        const char* argv[] = {"/proc/self/exe", "--gtest_filter=AdSyncChild.DISABLED_Synchronize",
                              "--gtest_also_run_disabled_tests", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t children[2] = {-1, -1};
        for (int i = 0; i < 2; ++i) {
            ChildEnvironment environment(
                {"FENWIX_TEST_SYNC_STORE=" + dir_,
                 "FENWIX_TEST_SYNC_ADS=" + settings::current.adDir, "FENWIX_TEST_SYNC_GO=" + go,
                 "FENWIX_TEST_SYNC_ANNOUNCED=" + announced,
                 "FENWIX_TEST_SYNC_LATE_MS=" + std::to_string(i * lateMs)});
            ASSERT_EQ(0, posix_spawn(&children[i], argv[0], &actions, nullptr,
                                     const_cast<char* const*>(argv), environment.entries()));
        }
        posix_spawn_file_actions_destroy(&actions);
        writeFile(go, "");
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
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
    platform::selectRegistry({std::string(store) + "/registry.db", true, ""});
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
