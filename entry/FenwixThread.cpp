/*
 * Ties the game's function to a runner that calls it in the background; the object owns the
 * runner.
 */
#include "fenwix.h"

#include "entry/FenwixThreadRunner.h"

namespace orvak {
namespace fenwix {

FenwixThread::FenwixThread(void (*function)())
    : runner(new FenwixThreadRunner(this)), function(function) {}

FenwixThread::~FenwixThread() {
    // The thread must have ended before the runner it executes is deleted.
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
