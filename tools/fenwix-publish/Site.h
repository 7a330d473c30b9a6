// The static site published from a catalogue.
#ifndef FENWIX_TOOLS_PUBLISH_SITE_H
#define FENWIX_TOOLS_PUBLISH_SITE_H

#include "Catalogue.h"

#include <filesystem>

namespace publish {

// Writes into out:
//   site/answers/<game set>/<version>.txt and older.txt   the update answers (Routing.h)
//   site/ads/<id>.zip                                     the ad archives (AdArchive.h)
//   site/update-page.html                                 the update page
//   nginx/fenwix-maps.conf, nginx/fenwix-update.conf      nginx's routing (Routing.h)
// The new site and routing are made beside the old ones and replace them only once complete,
// so a failure leaves what out held before. Throws std::runtime_error saying what failed.
void writeSite(const Catalogue& catalogue, const std::filesystem::path& out);

}  // namespace publish

#endif
