// Error reports: the plain-text report about the game and this machine that Fenwix::debug and
// Fenwix_StandAlone_SendBugReport build (see Offer.h for asking the player and sending it).
//
// The report's lines are separated by LF alone and the custom text ends it without a line end of
// its own. Every number is written as a signed 32-bit decimal, the 16-bit ones taken as unsigned
// first; addresses and the processor mask are written whole as unsigned decimals.
#ifndef FENWIX_REPORT_ERROR_REPORT_H
#define FENWIX_REPORT_ERROR_REPORT_H

#include "platform/SystemInfo.h"

#include <string>

namespace report {

// Written where a value is not known.
extern const char* const kUnknown;

// What an entry point puts into its report, each piece as text.
struct ReportHead {
    // The first line: "Orvak debug report" or "Orvak (stand alone) debug report".
    std::string heading;
    std::string product;
    std::string skinnedGame;
    std::string systemException;
    std::string errorCount;
};

// The machine's values, queried together when a report is made.
struct MachineValues {
    platform::DWORD processVersion = 0;
    platform::OsVersion os;
    platform::SystemInfo system;
    platform::StartupInfo startup;
};

MachineValues queryMachine();

// The report text; a null customText counts as empty.
std::string buildReport(const ReportHead& head, const MachineValues& machine,
                        const char* customText);

}  // namespace report

#endif
