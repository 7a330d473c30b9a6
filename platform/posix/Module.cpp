/*
 * Gives the load address of the module containing an address, or null if none does.
 */
#include "platform/Module.h"

#include <dlfcn.h>

namespace platform {

HINSTANCE moduleOf(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0) {
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
}

}  // namespace platform
