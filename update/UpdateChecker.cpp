#include "update/UpdateChecker.h"

#include "settings/Settings.h"
#include "update/UpdateCheck.h"

namespace update {

void UpdateChecker::start(UpdateListener* newListener) {
    if (thread.load() != nullptr) {
        return;
    }
    listener = newListener;
    auto* worker = new core::Thread(this);
    thread.store(worker);
    worker->start();
}

void UpdateChecker::run() {
    core::Thread* const mine = thread.load();
    orvak::fenwix::GameRegistryInfo* record = listener->updateRecord();
    orvak::morliq::UpdateInformation info(record->getGameID());
    requestUpdateInfo(settings::current.updateHost, settings::current.updatePort,
                      settings::current.updateServlet, record->getGameID(), record->getGameSetID(),
                      record->getVersion(), &info);
    if (thread.load() == mine) {
        listener->onUpdateResult(&info);
    }
    core::Thread* expected = mine;
    if (mine != nullptr && thread.compare_exchange_strong(expected, nullptr)) {
        core::releaseAndDelete(mine);
    }
}

void UpdateChecker::stop(bool wait) {
    core::Thread* const running = thread.exchange(nullptr);
    if (running == nullptr) {
        return;
    }
    if (wait) {
        core::Thread::join(running);
    }
    core::releaseAndDelete(running);
}

}  // namespace update
