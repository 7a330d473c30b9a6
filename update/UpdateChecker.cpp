#include "update/UpdateChecker.h"

#include "entry/SharedState.h"
#include "update/UpdateCheck.h"

namespace orvak {
namespace morliq {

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
    fenwix::GameRegistryInfo* record = listener->updateRecord();
    UpdateInformation info(record->getGameID());
    requestUpdateInfo(fenwix::updateHost, fenwix::updatePort, fenwix::updateServlet,
                      record->getGameID(), record->getGameSetID(), record->getVersion(), &info);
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

}  // namespace morliq
}  // namespace orvak
