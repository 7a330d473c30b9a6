#include "update/UpdateChecker.h"

#include "settings/Settings.h"
#include "update/UpdateCheck.h"

namespace update {

void UpdateChecker::start(UpdateListener* newListener) {
    if (thread_.load() != nullptr) {
        return;
    }
    listener_ = newListener;
    auto* worker = new core::Thread(this);
    thread_.store(worker);
    worker->start();
}

void UpdateChecker::run() {
    core::Thread* const mine = thread_.load();
    orvak::fenwix::GameRegistryInfo* record = listener_->updateRecord();
    orvak::morliq::UpdateInformation info(record->getGameID());
    requestUpdateInfo(settings::current.updateHost, settings::current.updatePort,
                      settings::current.updateServlet, record->getGameID(), record->getGameSetID(),
                      record->getVersion(), &info);
    if (thread_.load() == mine) {
        listener_->onUpdateResult(&info);
    }
    core::Thread* expected = mine;
    if (mine != nullptr && thread_.compare_exchange_strong(expected, nullptr)) {
        core::releaseAndDelete(mine);
    }
}

void UpdateChecker::stop(bool wait) {
    core::Thread* const running = thread_.exchange(nullptr);
    if (running == nullptr) {
        return;
    }
    if (wait) {
        core::Thread::join(running);
    }
    core::releaseAndDelete(running);
}

}  // namespace update
