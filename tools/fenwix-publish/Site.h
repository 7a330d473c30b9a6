// The static site published from a catalogue.
#ifndef FENWIX_TOOLS_PUBLISH_SITE_H
#define FENWIX_TOOLS_PUBLISH_SITE_H

#include "Catalogue.h"
#include "fenwix-sign/KeyFiles.h"

#include <filesystem>

namespace publish {

// How the answers are signed (docs/SIGNED-ANSWERS.md).
struct Signing {
    fenwix_sign::SecretKey secret{};
    // Seconds from the publication to the last second the answers hold.
    long long lifetime = 0;
};

// Writes into out:
//   site/answers/<game set>/<version>.txt and older.txt   the update answers (Routing.h)
//   site/ads/<id>.zip                                     the ad archives (AdArchive.h)
//   site/update-page.html                                 the update page
//   nginx/fenwix-maps.conf, nginx/fenwix-update.conf      nginx's routing (Routing.h)
// The new site and routing are made beside the old ones and replace them only once complete,
// so a failure leaves what out held before. Throws std::runtime_error saying what failed.
// With signing, every answer ends with its signature block: the game set, the version it is
// the answer for (older.txt: every version, as it answers any the catalogue does not name), the
// expiry, and each announced ad's archive as written.
void writeSite(const Catalogue& catalogue, const std::filesystem::path& out,
               const Signing* signing = nullptr);

}  // namespace publish

#endif
