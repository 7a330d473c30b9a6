// update/check: the update check a game makes, Fenwix_StandAlone_CheckUpdate, against a real
// nginx on loopback whose answer announces no ads, beside a plain program doing the same work:
// the game's record read from the same store file with SQLite in one read transaction, then one
// libcurl GET of the address built from it on a fresh connection (update_peer.h).
// update/check_tls: the same over TLS ("updatetls"), both sides trusting the run's test CA alone
// (the library's "updateca", libcurl's CURLOPT_CAINFO) and making a full handshake on a new
// connection per check: neither keeps a session to resume.
#include "fenwix.h"
#include "store_peer.h"
#include "test_ca.h"
#include "update_peer.h"
#include "update_site.h"

#include <benchmark/benchmark.h>

namespace {

using bench::UpdateSite;

// The site, or the benchmark skipped with the reason it cannot run.
UpdateSite* site(benchmark::State& state, bool tls) {
    UpdateSite& site = UpdateSite::get();
    const std::string& error = !site.error().empty() || !tls ? site.error() : site.tlsError();
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    return &site;
}

void checkFenwix(benchmark::State& state, bool tls) {
    UpdateSite* service = site(state, tls);
    if (service == nullptr) {
        return;
    }
    if (tls) {
        service->useOverTlsFromLibrary();
    } else {
        service->useFromLibrary();
    }
    for (auto _ : state) {
        orvak::morliq::UpdateInformation info = Fenwix_StandAlone_CheckUpdate();
        if (info.getUpdateResult() != 0 || info.getLatestVersion() != bench::kUpdateVersion) {
            state.SkipWithError("the update check did not read the answer");
            break;
        }
    }
}

void checkPeer(benchmark::State& state, bool tls) {
    UpdateSite* service = site(state, tls);
    if (service == nullptr) {
        return;
    }
    bench::Peer store(service->storePath());
    if (!store.error().empty()) {
        state.SkipWithError(store.error().c_str());
        return;
    }
    const std::string base = tls ? "https://127.0.0.1:" + std::to_string(service->tlsPort())
                                 : "http://127.0.0.1:" + std::to_string(service->port());
    const std::string caFile = tls ? bench::TestCa::get().caFile() : std::string();
    for (auto _ : state) {
        if (!bench::peerUpdateCheck(store, base, caFile)) {
            state.SkipWithError("the peer did not read the record and the answer");
            break;
        }
    }
}

void updateCheckFenwix(benchmark::State& state) {
    checkFenwix(state, false);
}

void updateCheckPeer(benchmark::State& state) {
    checkPeer(state, false);
}

void updateCheckTlsFenwix(benchmark::State& state) {
    checkFenwix(state, true);
}

void updateCheckTlsPeer(benchmark::State& state) {
    checkPeer(state, true);
}

BENCHMARK(updateCheckFenwix)
    ->Name("update/check/fenwix")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(updateCheckPeer)->Name("update/check/std")->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(updateCheckTlsFenwix)
    ->Name("update/check_tls/fenwix")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(updateCheckTlsPeer)
    ->Name("update/check_tls/std")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
