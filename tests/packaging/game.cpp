// A game's use of the installed library: stand-alone start, a score list, a version check.
// Exits 0 when every answer is the one the library promises.
#include <fenwix.h>

#include <cstdio>

int main() {
    Fenwix_StandAlone_Init(12, "", "");
    orvak::fenwix::TopList scores(12, 1);
    scores.create(3, false);
    const bool ranked = scores.addScore("ann", 50, 1) == 0 && scores.addScore("bob", 70, 2) == 0;
    scores.writeToRegistry();
    const bool stored = orvak::fenwix::TopList(12, 1)[0].name == "bob";
    const bool compared = orvak::morliq::UpdateInformation::compareVersions("1.2", "1.10") == -1;
    std::printf("ranked %d stored %d compared %d\n", ranked, stored, compared);
    return ranked && stored && compared ? 0 : 1;
}
