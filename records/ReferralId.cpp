#include "records/ReferralId.h"

#include "fenwix.h"
#include "platform/RegistryValues.h"
#include "settings/Settings.h"

namespace records {

void fillUnsetRefId(int gameId) {
    if (settings::current.refId != settings::kRefIdUnset) {
        return;
    }
    orvak::fenwix::GameRegistryInfo record(gameId);
    record.readFromRegistry();
    settings::current.refId = record.getGameSetID();
    platform::KeyHandle key;
    if (platform::RegCreateKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key.out()) ==
        ERROR_SUCCESS) {
        platform::setNumber(key.get(), "refid", settings::current.refId);
    }
}

}  // namespace records
