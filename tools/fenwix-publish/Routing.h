// How a request for the update servlet reaches its answer file on the site.
//
// Answers live at answers/<game set>/<version>.txt for every version the catalogue names, and
// answers/<game set>/older.txt for every other one. The version comes from the player's request,
// so the request never becomes a path: only the versions the catalogue names are matched, each
// in every form a client may percent-encode it, and the file name comes from the catalogue.
#ifndef FENWIX_TOOLS_PUBLISH_ROUTING_H
#define FENWIX_TOOLS_PUBLISH_ROUTING_H

#include "Catalogue.h"

#include <string>

namespace publish {

// The answer file, below answers/, for a version the catalogue names, or for any other.
std::string answerFile(const GameSet& gameSet, const std::string& version);
std::string olderAnswerFile(const GameSet& gameSet);

// For nginx's http block: maps from the request's g and v arguments to $fenwix_answer, the
// answer file below answers/, empty for a game set the catalogue does not hold.
std::string nginxMaps(const Catalogue& catalogue);
// For the server block whose root is the site: the servlet's location.
std::string nginxLocation(const Catalogue& catalogue);

}  // namespace publish

#endif
