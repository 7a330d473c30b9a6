// The update check on a worker thread, for the front dialog: the result goes to a listener, on
// the worker thread, unless the check was stopped meanwhile.
#ifndef FENWIX_UPDATE_UPDATE_CHECKER_H
#define FENWIX_UPDATE_UPDATE_CHECKER_H

#include "core/Thread.h"
#include "fenwix.h"

#include <atomic>

namespace update {

class UpdateListener {
public:
    // The game whose update is checked: its record as it is in memory (not reloaded).
    virtual orvak::fenwix::GameRegistryInfo* updateRecord() = 0;
    // Called on the worker thread; info is valid during the call only.
    virtual void onUpdateResult(orvak::morliq::UpdateInformation* info) = 0;

protected:
    ~UpdateListener() = default;
};

class UpdateChecker final : public core::Runnable {
public:
    UpdateChecker() = default;
    UpdateChecker(const UpdateChecker&) = delete;
    UpdateChecker& operator=(const UpdateChecker&) = delete;
    // The owner stops the check with wait before destroying the checker or its listener: the
    // worker uses both until run has ended.
    ~UpdateChecker() = default;

    void run() override;
    // Starts a check when none runs; otherwise nothing (listener is not stored).
    virtual void start(UpdateListener* listener);
    // The running check's result is no longer delivered; with wait, returns once run has ended.
    // The exchange itself cannot be interrupted.
    virtual void stop(bool wait);

private:
    // Taken and cleared atomically by run's end and by stop, so that whichever comes second
    // finds null and the reference is released exactly once.
    std::atomic<core::Thread*> thread_{nullptr};
    UpdateListener* listener_ = nullptr;
};

}  // namespace update

#endif
