// The start/stop protocol behind FenwixThread: a Runnable that calls the game's function until
// stop takes its Thread away.
#ifndef FENWIX_ENTRY_FENWIX_THREAD_RUNNER_H
#define FENWIX_ENTRY_FENWIX_THREAD_RUNNER_H

#include "core/Thread.h"
#include "fenwix.h"

#include <atomic>

namespace orvak {
namespace fenwix {

class FenwixThreadRunner final : public core::Runnable {
public:
    explicit FenwixThreadRunner(FenwixThread* owner) : thread_(nullptr), owner_(owner) {}
    ~FenwixThreadRunner() = default;
    FenwixThreadRunner(const FenwixThreadRunner&) = delete;
    FenwixThreadRunner& operator=(const FenwixThreadRunner&) = delete;

    // Calls the function until thread no longer is the Thread this run started on.
    void run() override;
    virtual void start();
    virtual void stop();

private:
    // Written by the game's thread, read afresh by the background thread after every call.
    std::atomic<core::Thread*> thread_;
    FenwixThread* owner_;
};

}  // namespace fenwix
}  // namespace orvak

#endif
