// fenwix_syscalls: the system calls one operation of the library makes, beside those of the peer
// that does the same work (the peers of the timed benchmarks), counted by strace. Run without
// arguments it makes the stores and the update service, then for every operation and side runs
// itself under strace with "--rounds": that run opens the stores, makes kWarmUpRounds rounds
// that are not counted (connections opened, statements prepared, pages read), then kRounds
// counted ones between the marks of syscall_trace.h, and exits 0 when every round did its work.
// The table gives the calls per round; below it, where they go.
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "fenwix.h"
#include "platform/Registry.h"
#include "store_fixture.h"
#include "store_peer.h"
#include "syscall_trace.h"
#include "update_peer.h"
#include "update_site.h"

#include <curl/curl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWarmUpRounds = 3;
constexpr int kRounds = 10;

// Above every score of the filled top list.
constexpr int kTopScore = 20000;

const char kRoundsFlag[] = "--rounds";
const char kFenwix[] = "fenwix";
const char kPeer[] = "std";

struct Operation {
    const char* name;
    const char* work;
    // The most calls one round of the library's side should make; 0: none set.
    int goal;
};

const Operation kOperations[] = {
    {"update_check", "Fenwix_StandAlone_CheckUpdate, no update, no ads", 0},
    {"load_settings", "loadSettings, 200 games and 200 ads", 0},
    {"read_record", "GameRegistryInfo::readFromRegistry, one game", 15},
    {"toplist_save", "TopList::writeToRegistry, 100 entries, all moved", 0},
};

// What a traced run needs to find the stores and the service.
struct Place {
    std::string storeDir;
    std::string updateStore;
    int port = 0;
};

using Round = std::function<bool()>;

// The library's side of operation, set up; null for an unknown name.
Round fenwixRound(const std::string& operation, const Place& place) {
    const bench::StoreFiles files{place.storeDir};
    if (operation == "update_check") {
        bench::pointLibraryAt(place.updateStore, place.port);
        return [] {
            orvak::morliq::UpdateInformation info = Fenwix_StandAlone_CheckUpdate();
            return info.getUpdateResult() == 0 && info.getLatestVersion() == bench::kUpdateVersion;
        };
    }
    platform::selectRegistry(files.storeLayout());
    if (operation == "load_settings") {
        return [] {
            ads::gameRecords().clear();
            ads::adRecords().clear();
            ads::loadSettings();
            return ads::gameRecords().size() == bench::kGames &&
                   ads::adRecords().size() == bench::kAds;
        };
    }
    if (operation == "read_record") {
        return
            [] { return orvak::fenwix::GameRegistryInfo(bench::kCheckedGame).readFromRegistry(); };
    }
    if (operation == "toplist_save") {
        auto list = std::make_shared<orvak::fenwix::TopList>(bench::kCheckedGame, bench::kListId);
        list->create(bench::kListEntries, false);
        for (int i = 0; i < bench::kListEntries; ++i) {
            list->addScore("player" + std::to_string(i), (i * 7919) % 10007, i % 10);
        }
        // Every round a new best score moves every entry down, so every round's save changes the
        // rows and must reach the disk: a commit that changes nothing costs SQLite no write.
        auto best = std::make_shared<int>(kTopScore);
        return [list, best] {
            list->addScore("best", ++*best, 0);
            list->writeToRegistry();
            return true;
        };
    }
    return nullptr;
}

// The peer's side of operation, set up; null for an unknown name or a peer that cannot open.
Round peerRound(const std::string& operation, const Place& place) {
    const bench::StoreFiles files{place.storeDir};
    std::shared_ptr<bench::Peer> peer;
    if (operation == "update_check" || operation == "read_record") {
        peer = std::make_shared<bench::Peer>(operation == "update_check" ? place.updateStore
                                                                         : files.storePath());
    } else {
        peer = std::make_shared<bench::Peer>(files.peerPath());
    }
    if (!peer->error().empty()) {
        std::fprintf(stderr, "%s\n", peer->error().c_str());
        return nullptr;
    }
    if (operation == "update_check") {
        const int port = place.port;
        return [peer, port] { return bench::peerUpdateCheck(*peer, port); };
    }
    if (operation == "load_settings") {
        return [peer] {
            bench::PeerCatalogues loaded;
            bench::loadPeer(*peer, &loaded);
            return loaded.games.size() == bench::kGames && loaded.ads.size() == bench::kAds;
        };
    }
    if (operation == "read_record") {
        return [peer] {
            bench::PeerGame game;
            return bench::readPeerGame(*peer, bench::kCheckedGame, &game);
        };
    }
    if (operation == "toplist_save") {
        auto list = std::make_shared<bench::PeerList>();
        list->entries.assign(bench::kListEntries, bench::PeerEntry());
        for (int i = 0; i < bench::kListEntries; ++i) {
            list->add("player" + std::to_string(i), (i * 7919) % 10007, i % 10);
        }
        auto best = std::make_shared<int>(kTopScore);
        return [peer, list, best] {
            list->add("best", ++*best, 0);
            bench::writePeerList(*peer, *list);
            return true;
        };
    }
    return nullptr;
}

// The traced run: argv = operation, side, store folder, update store, port.
int runRounds(char** argv) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const std::string operation = argv[0];
    const Place place{argv[2], argv[3], std::atoi(argv[4])};
    const Round round = std::strcmp(argv[1], kFenwix) == 0 ? fenwixRound(operation, place)
                                                           : peerRound(operation, place);
    bool done = round != nullptr;
    for (int i = 0; done && i < kWarmUpRounds; ++i) {
        done = round();
    }
    bench::markCountedBegin();
    for (int i = 0; done && i < kRounds; ++i) {
        done = round();
    }
    bench::markCountedEnd();
    return done ? 0 : 1;
}

std::string ownProgram() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    return failed ? std::string() : self.string();
}

// "fcntl 40, pread64 12, ..." for the most frequent calls of a round.
std::string whereCallsGo(const bench::SyscallCount& count) {
    std::string text;
    for (std::size_t i = 0; i < count.byName.size() && i < 6; ++i) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %.1f", i > 0 ? ", " : "",
                      count.byName[i].first.c_str(),
                      static_cast<double>(count.byName[i].second) / kRounds);
        text += part;
    }
    return text;
}

std::string perRound(const bench::SyscallCount& count) {
    if (!count.error.empty()) {
        return "failed";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(count.calls) / kRounds);
    return text;
}

int drive() {
    const std::string strace = bench::straceProgram();
    const std::string self = ownProgram();
    if (strace.empty() || self.empty()) {
        std::fprintf(stderr, "fenwix_syscalls needs strace (Debian package strace)\n");
        return 1;
    }
    const bench::Databases& databases = bench::Databases::get();
    const bench::UpdateSite& site = bench::UpdateSite::get();
    for (const std::string* error : {&databases.error(), &site.error()}) {
        if (!error->empty()) {
            std::fprintf(stderr, "fenwix_syscalls: %s\n", error->c_str());
            return 1;
        }
    }
    const std::string traceFile = databases.files().dir + "/trace.txt";

    std::printf(
        "\nSystem calls per operation: strace -f, every thread, the mean of %d rounds after"
        " %d rounds not counted.\n\n",
        kRounds, kWarmUpRounds);
    const char* const format = "%-14s  %8s  %8s  %-18s  %s\n";
    std::printf(format, "operation", kFenwix, kPeer, "goal (fenwix)", "work");
    std::printf("%s\n", std::string(100, '-').c_str());
    std::vector<std::string> details;
    bool complete = true;
    for (const Operation& operation : kOperations) {
        bench::SyscallCount counts[2];
        const char* const sides[] = {kFenwix, kPeer};
        for (int side = 0; side < 2; ++side) {
            counts[side] = bench::countSyscalls(
                strace,
                {self, kRoundsFlag, operation.name, sides[side], databases.files().dir,
                 site.storePath(), std::to_string(site.port())},
                traceFile);
            complete = complete && counts[side].error.empty();
            details.push_back(
                std::string(operation.name) + " " + sides[side] + ": " +
                (counts[side].error.empty() ? whereCallsGo(counts[side]) : counts[side].error));
        }
        std::string goal;
        if (operation.goal > 0) {
            const bool met = counts[0].error.empty() && counts[0].calls <= operation.goal * kRounds;
            goal = "<= " + std::to_string(operation.goal) + (met ? " met" : " not met");
        }
        std::printf(format, operation.name, perRound(counts[0]).c_str(),
                    perRound(counts[1]).c_str(), goal.c_str(), operation.work);
    }
    std::printf("\nWhere the calls of a round go:\n");
    for (const std::string& line : details) {
        std::printf("  %s\n", line.c_str());
    }
    std::remove(traceFile.c_str());
    return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 7 && std::strcmp(argv[1], kRoundsFlag) == 0) {
        return runRounds(argv + 2);
    }
    if (argc != 1) {
        std::fprintf(stderr, "usage: fenwix_syscalls\n");
        return 2;
    }
    return drive();
}
