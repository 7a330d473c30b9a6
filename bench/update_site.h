// The update service of the update-check measurements: Debian's nginx on 127.0.0.1 serving an
// answer that says "no update" and announces no ads, over HTTP and, from a second nginx on the
// same folder, over TLS with the run's test CA (test_ca.h), and a machine store holding the
// checked game's record. The store lives in a folder in memory when there is one, so that both
// sides of the check read their record without waiting for a disk. Made on first use, removed when
// the program ends.
#ifndef FENWIX_BENCH_UPDATE_SITE_H
#define FENWIX_BENCH_UPDATE_SITE_H

#include "local_nginx.h"

#include <memory>
#include <string>

namespace bench {

constexpr int kUpdateGame = 12;
constexpr int kUpdateGameSet = 3;
constexpr int kUpdateSkinnedGame = 7;
extern const char kUpdateVersion[];
extern const char kUpdateAnswerPath[];
extern const char kUpdateMarker[];

// Points the library at the update service on 127.0.0.1:port as a game's settings would, with
// kUpdateGame as the standalone game, and at the store file storePath. With pinnedCa the check
// speaks TLS ("updatetls") trusting that CA alone ("updateca"); without it plain HTTP.
void pointLibraryAt(const std::string& storePath, int port,
                    const std::string& pinnedCa = std::string());

class UpdateSite {
public:
    static UpdateSite& get();

    // Empty when the service answers and the record is stored; otherwise why not.
    const std::string& error() const { return error_; }
    int port() const { return nginx_->port(); }
    // Empty when the service also answers over TLS; otherwise why it does not.
    const std::string& tlsError() const { return tlsError_; }
    int tlsPort() const { return tlsNginx_->port(); }
    std::string storePath() const { return storeDir_ + "/registry.db"; }

    // Points the library at this service as a game's settings would, and at this store; other
    // benchmarks select their own store and read other settings, so each use sets them again.
    void useFromLibrary() const;
    // The same over TLS.
    void useOverTlsFromLibrary() const;

private:
    UpdateSite();
    ~UpdateSite();

    std::string dir_;
    std::string storeDir_;
    std::unique_ptr<LocalNginx> nginx_;
    std::unique_ptr<LocalNginx> tlsNginx_;
    std::string error_;
    std::string tlsError_;
};

}  // namespace bench

#endif
