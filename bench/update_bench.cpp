// update/check: the update check a game makes, Fenwix_StandAlone_CheckUpdate, against a real
// nginx on loopback whose answer announces no ads, beside a plain program doing the same work:
// the game's record read from the same store file with SQLite in one read transaction, then one
// libcurl GET of the address built from it on a fresh connection (update_peer.h).
#include "fenwix.h"
#include "store_peer.h"
#include "update_peer.h"
#include "update_site.h"

#include <benchmark/benchmark.h>

namespace {

using bench::UpdateSite;

// The site, or the benchmark skipped with the reason it cannot run.
UpdateSite* site(benchmark::State& state) {
    UpdateSite& site = UpdateSite::get();
    if (!site.error().empty()) {
        state.SkipWithError(site.error().c_str());
        return nullptr;
    }
    return &site;
}

void updateCheckFenwix(benchmark::State& state) {
    UpdateSite* service = site(state);
    if (service == nullptr) {
        return;
    }
    service->useFromLibrary();
    for (auto _ : state) {
        orvak::morliq::UpdateInformation info = Fenwix_StandAlone_CheckUpdate();
        if (info.getUpdateResult() != 0 || info.getLatestVersion() != bench::kUpdateVersion) {
            state.SkipWithError("the update check did not read the answer");
            break;
        }
    }
}

void updateCheckPeer(benchmark::State& state) {
    UpdateSite* service = site(state);
    if (service == nullptr) {
        return;
    }
    bench::Peer store(service->storePath());
    if (!store.error().empty()) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    for (auto _ : state) {
        if (!bench::peerUpdateCheck(store, service->port())) {
            state.SkipWithError("the peer did not read the record and the answer");
            break;
        }
    }
}

BENCHMARK(updateCheckFenwix)
    ->Name("update/check/fenwix")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(updateCheckPeer)->Name("update/check/std")->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
