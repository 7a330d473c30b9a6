#include "entry/FenwixThreadRunner.h"

namespace orvak {
namespace fenwix {

void FenwixThreadRunner::run() {
    core::Thread* const mine = thread.load();
    do {
        owner->function();
    } while (mine != nullptr && thread.load() == mine);
}

void FenwixThreadRunner::start() {
    if (thread.load() != nullptr) {
        return;
    }
    auto* started = new core::Thread(this);
    thread.store(started);
    started->start();
}

void FenwixThreadRunner::stop() {
    core::Thread* const running = thread.exchange(nullptr);
    if (running != nullptr) {
        core::Thread::join(running);
        core::releaseAndDelete(running);
    }
}

FenwixThread::FenwixThread(void (*function)())
    : runner(new FenwixThreadRunner(this)), function(function) {}

FenwixThread::~FenwixThread() {
    runner->stop();
    delete runner;
    function = nullptr;
}

void FenwixThread::start() {
    runner->start();
}

void FenwixThread::stop() {
    runner->stop();
}

}  // namespace fenwix
}  // namespace orvak
