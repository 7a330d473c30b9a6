// The settings, the process-wide state and the two catalogues are globals that every test of the
// services reads and changes. Putting them all back between tests lets each test start as a
// freshly loaded library does, before it has read the store, whatever the test before it left.
#ifndef FENWIX_TESTS_SUPPORT_SHARED_STATE_RESET_H
#define FENWIX_TESTS_SUPPORT_SHARED_STATE_RESET_H

#include "ads/Catalogues.h"
#include "settings/ProcessState.h"
#include "settings/Settings.h"

namespace fenwix_test {

// Every setting and every piece of process-wide state back to its default, and both catalogues
// empty. The module handle stays: it belongs to the process, not to a test.
inline void resetSharedState() {
    settings::current = settings::Settings{};
    settings::process = settings::ProcessState{};
    ads::gameRecords().clear();
    ads::adRecords().clear();
}

}  // namespace fenwix_test

#endif
