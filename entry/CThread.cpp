/*
 * Gives C callers a FenwixThread behind an opaque handle, which they own from create until
 * destroy.
 */
#include "entry/CBoundary.h"
#include "fenwix.h"
#include "fenwix_c.h"

using fenwix_c::guarded;

struct fenwix_thread {
    explicit fenwix_thread(void (*function)()) : thread(function) {}
    orvak::fenwix::FenwixThread thread;
};

fenwix_thread* fenwix_thread_create(void(FENWIX_C_CALL* function)(void)) {
    // Without a function the background thread would call through null.
    if (function == nullptr) {
        return nullptr;
    }
    return guarded(static_cast<fenwix_thread*>(nullptr),
                   [&] { return new fenwix_thread(function); });
}

// Deleting the handle runs FenwixThread's destructor, which stops the background thread first, so
// no stop call is needed before. A null handle is a no-op.
void fenwix_thread_destroy(fenwix_thread* thread) {
    delete thread;
}

void fenwix_thread_start(fenwix_thread* thread) {
    if (thread != nullptr) {
        guarded([&] { thread->thread.start(); });
    }
}

void fenwix_thread_stop(fenwix_thread* thread) {
    if (thread != nullptr) {
        thread->thread.stop();
    }
}
