// The settings, the process-wide state and the two catalogues are globals that every test of the
// services reads and changes. Putting them all back between tests lets each test start as a
// freshly loaded library does, before it has read the store, whatever the test before it left.
#ifndef FENWIX_TESTS_SUPPORT_SHARED_STATE_RESET_H
#define FENWIX_TESTS_SUPPORT_SHARED_STATE_RESET_H

#include "entry/Catalogues.h"
#include "entry/SharedState.h"

namespace fenwix_test {

// Every setting and every piece of process-wide state back to the value it has before the
// load-time entry runs, and both catalogues empty. The module handle stays: it belongs to the
// process, not to a test.
inline void resetSharedState() {
    namespace fx = orvak::fenwix;
    fx::adDir.clear();
    fx::updateHost.clear();
    fx::updatePort = 80;
    fx::adMinSeconds = 3;
    fx::adDownloadSeconds = 10;
    fx::adWidth = 560;
    fx::adHeight = 345;
    fx::adInterval = 5;
    fx::refId = 0;
    fx::updateServlet.clear();
    fx::updateUrl.clear();
    fx::debugUrl.clear();

    fx::gameStrings = nullptr;
    fx::standaloneGameId = 0;
    fx::standaloneStartTime = 0;
    fx::errorPromptCaption.clear();
    fx::errorPromptText.clear();
    fx::adSuppressed = false;

    fx::gameRecords().clear();
    fx::adRecords().clear();
}

}  // namespace fenwix_test

#endif
