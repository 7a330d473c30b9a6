// The two reports a game can send: the service object's and the stand-alone one. Each is built,
// offered to the player with the Yes/No prompt and, on Yes, posted to the "debugurl" setting;
// what the posting gives is not looked at. Both block until the player has answered and the
// report has gone; without a display the answer is No.
#ifndef FENWIX_REPORT_OFFER_H
#define FENWIX_REPORT_OFFER_H

#include "fenwix.h"

namespace report {

// The service object's report about record (null: not loaded), counted as report number count.
// The prompt's caption and text are entries 31 and 32 of the game's string table, or the
// defaults without one.
void offerServiceReport(orvak::fenwix::GameRegistryInfo* record, bool systemException, int count,
                        const char* customText);

// The stand-alone report about the stand-alone game, with the prompt texts of
// Fenwix_StandAlone_Init. Ads stay off from here on.
void offerStandAloneReport(const char* customText);

}  // namespace report

#endif
