// What the loader runs when a game loads and unloads the library: DllMain on Windows, an ELF
// constructor and destructor of libfenwix.so on Linux. The settings' defaults and the empty
// catalogues exist before the attach steps run (they are initialised ahead of everything else).
#include "ads/LoadSettings.h"
#include "platform/Module.h"

#include <ace/Init_ACE.h>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void onProcessAttach(HINSTANCE module) {
    platform::setModuleHandle(module);
    ACE::init();
    ads::loadSettings();
}

// The catalogues and the records in them stay until the process ends.
void onProcessDetach() {
    ACE::fini();
}

}  // namespace

#ifdef _WIN32

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        onProcessAttach(instance);
    } else if (reason == DLL_PROCESS_DETACH) {
        onProcessDetach();
    }
    return TRUE;
}

#else

namespace {

__attribute__((constructor)) void onLoad() {
    onProcessAttach(platform::moduleOf(reinterpret_cast<const void*>(&onLoad)));
}

__attribute__((destructor)) void onUnload() {
    onProcessDetach();
}

}  // namespace

#endif
