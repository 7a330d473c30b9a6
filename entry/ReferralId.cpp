/*
 * Gives an unset referral id the game's set id, in memory and in the machine store. An id of 0
 * counts as set, and a failed store write leaves the new id in memory.
 */
#include "entry/ReferralId.h"

#include "entry/SharedState.h"
#include "platform/RegistryValues.h"

namespace orvak {
namespace fenwix {

void fillUnsetRefId(int gameId) {
    if (refId != REFID_UNSET) {
        return;
    }
    GameRegistryInfo record(gameId);
    record.readFromRegistry();
    refId = record.getGameSetID();
    platform::KeyHandle key;
    if (platform::RegCreateKeyA(platform::HKEY_LOCAL_MACHINE, "SOFTWARE\\Orvak", key.out()) ==
        platform::ERROR_SUCCESS) {
        platform::setNumber(key.get(), "refid", refId);
    }
}

}  // namespace fenwix
}  // namespace orvak
