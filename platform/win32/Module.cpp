#include "platform/Module.h"

#include <windows.h>

#include <atomic>

namespace platform {

namespace {

// Set once by DllMain at process attach, before any thread of the library runs.
std::atomic<HINSTANCE> currentModule{nullptr};

}  // namespace

HINSTANCE moduleHandle() {
    return currentModule.load(std::memory_order_relaxed);
}

void setModuleHandle(HINSTANCE module) {
    currentModule.store(module, std::memory_order_relaxed);
}

HINSTANCE moduleOf(const void* address) {
    HMODULE module = nullptr;
    if (!GetModuleHandleExA(
            GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
            static_cast<const char*>(address), &module)) {
        return nullptr;
    }
    return module;
}

}  // namespace platform
