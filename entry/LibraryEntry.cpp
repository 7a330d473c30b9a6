// What the loader runs when a game maps and unmaps libfenwix.so, in place of a DLL entry point.
// The settings' defaults and the empty catalogues exist before onLoad runs (they are initialised
// ahead of everything else).
#include "ads/LoadSettings.h"
#include "platform/Module.h"

#include <ace/Init_ACE.h>

namespace orvak {
namespace fenwix {
namespace {

__attribute__((constructor)) void onLoad() {
    platform::setModuleHandle(platform::moduleOf(reinterpret_cast<const void*>(&onLoad)));
    ACE::init();
    ads::loadSettings();
}

// The catalogues and the records in them stay until the process ends.
__attribute__((destructor)) void onUnload() {
    ACE::fini();
}

}  // namespace
}  // namespace fenwix
}  // namespace orvak
