// The transaction of the registry on Windows: mutual exclusion only, as the system's registry
// calls cannot be grouped into one change. A read batch has nothing to share there: each call
// is the system's own.
#include "platform/Registry.h"

#include "platform/win32/SharedObject.h"

#include <mutex>

namespace platform {
namespace {

// Opened once and kept for the life of the process; null when it could not be.
struct NamedMutex {
    ::HANDLE handle = nullptr;
    DWORD error = ERROR_SUCCESS;
};

const NamedMutex& machineMutex() {
    static const NamedMutex mutex = [] {
        NamedMutex opened;
        opened.handle = openSharedMutex("fenwix-registry-transaction");
        if (opened.handle == nullptr) {
            opened.error = GetLastError();
        }
        return opened;
    }();
    return mutex;
}

// The threads of this process queue here rather than on the named mutex, whose wait has a
// time-out meant for other processes.
std::recursive_mutex processMutex;

}  // namespace

struct RegistryTransaction::State {
    std::unique_lock<std::recursive_mutex> lock{processMutex};
    LONG status = ERROR_SUCCESS;
    bool held = false;

    void release() {
        if (held) {
            ReleaseMutex(machineMutex().handle);
            held = false;
        }
    }
};

RegistryTransaction::RegistryTransaction() : state_(std::make_unique<State>()) {
    State& state = *state_;
    const NamedMutex& mutex = machineMutex();
    if (mutex.handle == nullptr) {
        state.status = static_cast<LONG>(mutex.error);
        return;
    }
    // An abandoned mutex is taken: its holder ended half way, which cannot be undone here.
    switch (WaitForSingleObject(mutex.handle, kRegistryBusyTimeoutMs)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED:
            state.held = true;
            break;
        case WAIT_TIMEOUT:
            state.status = ERROR_BUSY;
            break;
        default:
            state.status = static_cast<LONG>(GetLastError());
            break;
    }
}

RegistryTransaction::~RegistryTransaction() {
    state_->release();
}

LONG RegistryTransaction::status() const {
    return state_->status;
}

LONG RegistryTransaction::commit() {
    State& state = *state_;
    if (!state.held) {
        return state.status != ERROR_SUCCESS ? state.status : ERROR_INVALID_HANDLE;
    }
    state.release();
    return ERROR_SUCCESS;
}

struct RegistryReadBatch::State {};

RegistryReadBatch::RegistryReadBatch() = default;

RegistryReadBatch::~RegistryReadBatch() = default;

}  // namespace platform
