#include "platform/Module.h"

#include <atomic>

namespace platform {

namespace {

// Set once by the library's load-time entry, before any thread of the library runs.
std::atomic<HINSTANCE> currentModule{nullptr};

}  // namespace

HINSTANCE moduleHandle() {
    return currentModule.load(std::memory_order_relaxed);
}

void setModuleHandle(HINSTANCE module) {
    currentModule.store(module, std::memory_order_relaxed);
}

}  // namespace platform
