/*
 * Builds the answer in one pass over the ads, holding their groups back in a second string because
 * their count has to stand before them.
 */
#include "Answer.h"

#include <algorithm>

namespace publish {

std::string answerText(const Catalogue& catalogue, const GameSet& gameSet, bool isLatest) {
    const char* const end = "\r\n";
    std::string text = "CheckDownloadableUpdate";
    text.append(end).append(isLatest ? "false" : "true").append(end);
    text.append(gameSet.latest).append(end);
    if (!isLatest) {
        text.append(std::to_string(gameSet.notes.size())).append(end);
        for (const std::string& note : gameSet.notes) {
            text.append(note).append(end);
        }
    }
    std::string groups;
    int count = 0;
    // A skipped ad leaves no trace: with ads 5 and 9 and only 9 shown to this game set, the count
    // is 1.
    for (const auto& [id, ad] : catalogue.ads) {
        if (std::find(ad.shownTo.begin(), ad.shownTo.end(), gameSet.id) == ad.shownTo.end()) {
            continue;
        }
        ++count;
        groups.append(std::to_string(id)).append(end);
        // Ids are parted by single blanks, as in "12 14"; an ad that advertises nothing still gets
        // its line, left empty.
        for (std::size_t i = 0; i < ad.advertises.size(); ++i) {
            groups.append(i == 0 ? "" : " ").append(std::to_string(ad.advertises[i]));
        }
        groups.append(end);
        groups.append(catalogue.base + "/ads/" + std::to_string(id) + ".zip").append(end);
    }
    return text.append(std::to_string(count)).append(end).append(groups);
}

}  // namespace publish
