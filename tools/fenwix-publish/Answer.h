// The update answer a game reads for one game set and one version.
#ifndef FENWIX_TOOLS_PUBLISH_ANSWER_H
#define FENWIX_TOOLS_PUBLISH_ANSWER_H

#include "Catalogue.h"

#include <string>

namespace publish {

// The answer's body, lines ended by CR LF: the marker, whether a newer version exists (not for
// the latest one: isLatest), the latest version, its notes when there is one, then every ad
// shown to the game set, by id, each with its advertised games and its archive's address below
// the catalogue's base. It ends with the last ad group's line end and nothing after it: a signed
// answer is exactly these bytes with its signature block appended.
std::string answerText(const Catalogue& catalogue, const GameSet& gameSet, bool isLatest);

}  // namespace publish

#endif
