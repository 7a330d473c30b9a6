/*
 * Calls the owner's function repeatedly on a background thread, using the atomic thread_ as both
 * the running flag and the stop signal.
 */
#include "entry/FenwixThreadRunner.h"

namespace orvak {
namespace fenwix {

void FenwixThreadRunner::run() {
    core::Thread* const mine = thread_.load();
    do {
        owner_->function();
    } while (mine != nullptr && thread_.load() == mine);
}

void FenwixThreadRunner::start() {
    if (thread_.load() != nullptr) {
        return;
    }
    auto* started = new core::Thread(this);
    // Stored before the thread starts, so that run finds its own Thread there.
    thread_.store(started);
    started->start();
}

void FenwixThreadRunner::stop() {
    // Clearing thread_ before the join lets the loop in run end.
    core::Thread* const running = thread_.exchange(nullptr);
    if (running != nullptr) {
        core::Thread::join(running);
        core::releaseAndDelete(running);
    }
}

}  // namespace fenwix
}  // namespace orvak
