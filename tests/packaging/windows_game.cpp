// A Windows game's use of the installed fenwix.dll, built with MinGW against fenwix.h and the
// import library: it reads its record from the registry and asks the update service whether a
// newer version exists. Exits 0 when the record and the answer are the ones the registry and the
// service hold (game set 70, version 1.0 installed, 1.1 offered).
#include <fenwix.h>

#include <cstdio>

int main() {
    const int gameId = 7001;
    Fenwix_StandAlone_Init(gameId, "Game error", "Send a report?");
    orvak::fenwix::GameRegistryInfo record(gameId);
    const bool read = record.readFromRegistry();
    orvak::morliq::UpdateInformation update = Fenwix_StandAlone_CheckUpdate();
    std::printf("record read %d: game set %d, version %s\n", read, record.getGameSetID(),
                record.getVersion().c_str());
    std::printf("update check: result %d, latest version %s\n", update.getUpdateResult(),
                update.getLatestVersion().c_str());
    const bool recordRight = read && record.getGameSetID() == 70 && record.getVersion() == "1.0";
    const bool updateRight = update.getUpdateResult() == 1 && update.getLatestVersion() == "1.1";
    return recordRight && updateRight ? 0 : 1;
}
