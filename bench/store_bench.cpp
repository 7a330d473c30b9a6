// The machine store beside raw SQLite doing the same reads and writes: what the Win32-shaped
// layer (handles, key rows, case-insensitive names) costs the things games do with it most. The
// peer ("std" in the ratio table, store_peer.h) runs each piece of work as the store does: its
// reads in one read transaction, its writes in one write transaction. The database files and
// their contents are store_fixture.h's. The walk of a key with many values shows that a walk
// costs one read of the key, not one per value.
#include "ads/Catalogues.h"
#include "ads/LoadSettings.h"
#include "fenwix.h"
#include "platform/Registry.h"
#include "platform/RegistryValues.h"
#include "store_fixture.h"
#include "store_peer.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Databases;
using bench::kCheckedGame;
using bench::kListEntries;
using bench::kListKey;
using bench::kWalkKey;
using bench::kWalkValues;
using bench::Peer;
using bench::StoredValue;
using platform::DWORD;

constexpr int kSecondsPerDay = 86400;

// Opens the benchmark's store for the library, or says why the benchmark cannot run.
bool useStore(benchmark::State& state) {
    const Databases& databases = Databases::get();
    if (!databases.error().empty()) {
        state.SkipWithError(databases.error().c_str());
        return false;
    }
    platform::selectRegistry(databases.files().storeLayout());
    return true;
}

// A peer on the peer's database, or on the library's own store file (readsStore): false (the
// benchmark skipped) when it cannot be set up.
bool openPeer(benchmark::State& state, std::unique_ptr<Peer>* peer, bool readsStore = false) {
    const Databases& databases = Databases::get();
    if (!databases.error().empty()) {
        state.SkipWithError(databases.error().c_str());
        return false;
    }
    *peer = std::make_unique<Peer>(readsStore ? databases.files().storePath()
                                              : databases.files().peerPath());
    if (!(*peer)->error().empty()) {
        state.SkipWithError((*peer)->error().c_str());
        return false;
    }
    return true;
}

// Every benchmark runs its round once before timing, so that neither side pays for opening its
// connection, preparing statements or reading pages from disk in the first timed round.

// --- load_settings: the twelve settings, then every game record and every ad. ---

// Both sides start each round with empty catalogues, emptied inside the timing alike.
void loadSettingsFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const auto round = [] {
        ads::gameRecords().clear();
        ads::adRecords().clear();
        ads::loadSettings();
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (ads::gameRecords().size() != bench::kGames || ads::adRecords().size() != bench::kAds) {
        state.SkipWithError("the catalogues did not load whole");
    }
}
BENCHMARK(loadSettingsFenwix)->Name("store/load_settings/fenwix")->Unit(benchmark::kMicrosecond);

void loadSettingsPeer(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    if (!openPeer(state, &peer)) {
        return;
    }
    bench::PeerCatalogues loaded;
    const auto round = [&] {
        loaded.games.clear();
        loaded.ads.clear();
        bench::loadPeer(*peer, &loaded);
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (loaded.games.size() != bench::kGames || loaded.ads.size() != bench::kAds) {
        state.SkipWithError("the catalogues did not load whole");
    }
}
BENCHMARK(loadSettingsPeer)->Name("store/load_settings/std")->Unit(benchmark::kMicrosecond);

// --- read_record: one game record, GameRegistryInfo::readFromRegistry. The peer reads the same
// six values from the same store file. ---

void readRecordFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    bool read = false;
    const auto round = [&] {
        orvak::fenwix::GameRegistryInfo info(kCheckedGame);
        read = info.readFromRegistry();
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (!read) {
        state.SkipWithError("the record did not read");
    }
}
BENCHMARK(readRecordFenwix)->Name("store/read_record/fenwix")->Unit(benchmark::kMicrosecond);

void readRecordPeer(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    if (!openPeer(state, &peer, true)) {
        return;
    }
    bool read = false;
    const auto round = [&] {
        bench::PeerGame game;
        read = bench::readPeerGame(*peer, kCheckedGame, &game);
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (!read) {
        state.SkipWithError("the record did not read");
    }
}
BENCHMARK(readRecordPeer)->Name("store/read_record/std")->Unit(benchmark::kMicrosecond);

// --- need_to_check: one record read, then all six values written. ---

void needToCheckFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const auto round = [] {
        orvak::fenwix::GameRegistryInfo info(kCheckedGame);
        benchmark::DoNotOptimize(info.needToCheckForUpdates());
    };
    round();
    for (auto _ : state) {
        round();
    }
}
BENCHMARK(needToCheckFenwix)->Name("store/need_to_check/fenwix")->Unit(benchmark::kMicrosecond);

void needToCheckPeer(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    if (!openPeer(state, &peer)) {
        return;
    }
    const std::string key = bench::gameKey(kCheckedGame);
    const auto round = [&] {
        bench::PeerGame game;
        bench::readPeerGame(*peer, kCheckedGame, &game);

        const int now = static_cast<int>(std::time(nullptr));
        const int elapsed = static_cast<int>(static_cast<unsigned>(now) -
                                             static_cast<unsigned>(game.lastCheckDate));
        const bool due =
            elapsed > 0 && (game.checkDays == 0 || elapsed / kSecondsPerDay > game.checkDays);
        benchmark::DoNotOptimize(due);

        peer->beginWrite();
        peer->writeNumber(key, "gamesetid", game.gameSetId);
        peer->writeNumber(key, "skinnedgameid", game.skinnedGameId);
        peer->writeNumber(key, "checkdays", game.checkDays);
        peer->writeNumber(key, "lastcheckdate", now);
        peer->writeText(key, "version", game.version);
        peer->writeText(key, "installdir", game.installDir);
        peer->commit();
    };
    round();
    for (auto _ : state) {
        round();
    }
}
BENCHMARK(needToCheckPeer)->Name("store/need_to_check/std")->Unit(benchmark::kMicrosecond);

// --- toplist_100: a new 100-entry list filled, written in one change, and read back by a second
// list. ---

// The same names and scores on both sides; scores in no order, so entries move as they go in.
struct ListInput {
    ListInput() {
        for (int i = 0; i < kListEntries; ++i) {
            names.push_back("player" + std::to_string(i));
            scores.push_back((i * 7919) % 10007);
        }
    }
    std::vector<std::string> names;
    std::vector<int> scores;
};

void topListFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    const ListInput input;
    int readBack = 0;
    const auto round = [&] {
        orvak::fenwix::TopList list(kCheckedGame, bench::kListId);
        list.create(kListEntries, false);
        for (int i = 0; i < kListEntries; ++i) {
            list.addScore(input.names[i], input.scores[i], i % 10);
        }
        list.writeToRegistry();
        orvak::fenwix::TopList stored(kCheckedGame, bench::kListId);
        readBack = stored.size();
    };
    platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kListKey.c_str());
    round();
    for (auto _ : state) {
        state.PauseTiming();
        platform::RegDeleteTreeA(HKEY_LOCAL_MACHINE, kListKey.c_str());
        state.ResumeTiming();
        round();
    }
    if (readBack != kListEntries) {
        state.SkipWithError("the list did not read back whole");
    }
}
BENCHMARK(topListFenwix)->Name("store/toplist_100/fenwix")->Unit(benchmark::kMicrosecond);

void topListPeer(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    if (!openPeer(state, &peer)) {
        return;
    }
    const ListInput input;
    std::size_t readBack = 0;
    const auto round = [&] {
        bench::PeerList list;
        bench::readPeerList(*peer, &list);
        list.ascending = false;
        list.entries.assign(kListEntries, bench::PeerEntry());
        for (int i = 0; i < kListEntries; ++i) {
            list.add(input.names[i], input.scores[i], i % 10);
        }
        bench::writePeerList(*peer, list);
        bench::PeerList stored;
        bench::readPeerList(*peer, &stored);
        readBack = stored.entries.size();
    };
    peer->deleteTree(kListKey);
    round();
    for (auto _ : state) {
        state.PauseTiming();
        peer->deleteTree(kListKey);
        state.ResumeTiming();
        round();
    }
    if (readBack != kListEntries) {
        state.SkipWithError("the list did not read back whole");
    }
}
BENCHMARK(topListPeer)->Name("store/toplist_100/std")->Unit(benchmark::kMicrosecond);

// --- walk_40000: every value of a key with 40,000 values, names, types and bytes. ---

// The library's side walks as a caller of the Win32 calls does: one handle, one index after
// the other until there are no more, each value copied out of fixed buffers.
void walkFenwix(benchmark::State& state) {
    if (!useStore(state)) {
        return;
    }
    std::vector<StoredValue> walked;
    const auto round = [&] {
        walked.clear();
        platform::KeyHandle key;
        if (platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, kWalkKey.c_str(), 0, KEY_READ, key.out()) !=
            ERROR_SUCCESS) {
            return;
        }
        char name[256];
        platform::BYTE data[256];
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = sizeof name;
            DWORD dataLength = sizeof data;
            DWORD type = 0;
            if (platform::RegEnumValueA(key.get(), index, name, &nameLength, nullptr, &type, data,
                                        &dataLength) != ERROR_SUCCESS) {
                break;
            }
            walked.push_back({kWalkKey, std::string(name, nameLength), type,
                              std::string(reinterpret_cast<const char*>(data), dataLength)});
        }
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (walked.size() != kWalkValues) {
        state.SkipWithError("the walk did not see every value");
    }
}
BENCHMARK(walkFenwix)->Name("store/walk_40000/fenwix")->Unit(benchmark::kMillisecond);

void walkPeer(benchmark::State& state) {
    std::unique_ptr<Peer> peer;
    if (!openPeer(state, &peer)) {
        return;
    }
    std::vector<StoredValue> walked;
    const auto round = [&] {
        walked.clear();
        peer->walk(kWalkKey, &walked);
    };
    round();
    for (auto _ : state) {
        round();
    }
    if (walked.size() != kWalkValues) {
        state.SkipWithError("the walk did not see every value");
    }
}
BENCHMARK(walkPeer)->Name("store/walk_40000/std")->Unit(benchmark::kMillisecond);

}  // namespace
