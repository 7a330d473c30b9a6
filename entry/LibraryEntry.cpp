// What the loader runs when a game maps and unmaps libfenwix.so, in place of a DLL entry point.
// The settings' defaults and the empty catalogues exist before onLoad runs (SharedState.cpp).
#include "entry/SharedState.h"

#include <ace/Init_ACE.h>
#include <dlfcn.h>

namespace orvak {
namespace fenwix {
namespace {

__attribute__((constructor)) void onLoad() {
    Dl_info self;
    if (dladdr(reinterpret_cast<void*>(&onLoad), &self) != 0) {
        moduleHandle = static_cast<HINSTANCE>(self.dli_fbase);
    }
    ACE::init();
    loadSettings();
}

// The catalogues and the records in them stay until the process ends.
__attribute__((destructor)) void onUnload() {
    ACE::fini();
}

}  // namespace
}  // namespace fenwix
}  // namespace orvak
