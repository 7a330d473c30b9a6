#include "platform/Module.h"

#include <dlfcn.h>

#include <atomic>

namespace platform {

namespace {

// Set once while the library loads, before any thread of the library runs.
std::atomic<HINSTANCE> currentModule{nullptr};

}  // namespace

HINSTANCE moduleHandle() {
    return currentModule.load(std::memory_order_relaxed);
}

void setModuleHandle(HINSTANCE module) {
    currentModule.store(module, std::memory_order_relaxed);
}

HINSTANCE moduleOf(const void* address) {
    Dl_info info;
    if (dladdr(address, &info) == 0) {
        return nullptr;
    }
    return static_cast<HINSTANCE>(info.dli_fbase);
}

}  // namespace platform
