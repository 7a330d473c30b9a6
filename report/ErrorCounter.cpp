#include "report/ErrorCounter.h"

#include "platform/Registry.h"
#include "platform/RegistryValues.h"

#include <cstdint>

namespace report {

// The whole read-increment-write is one change of the store, so reports of two processes at the
// same moment both count. A store that cannot start that change counts as one without rights.
int incrementAndGetCount(const std::string& keyPath, const std::string& valueName) {
    platform::RegistryTransaction transaction;
    platform::KeyHandle key;
    if (transaction.status() != ERROR_SUCCESS ||
        platform::RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS,
                                key.out()) != ERROR_SUCCESS) {
        return 0;
    }
    // Whatever the value's type, its first four bytes are the count; a longer one is unreadable.
    platform::BYTE data[4] = {0, 0, 0, 0};
    platform::DWORD length = sizeof data;
    std::uint32_t count = 0;
    if (platform::RegQueryValueExA(key.get(), valueName.c_str(), nullptr, nullptr, data, &length) ==
        ERROR_SUCCESS) {
        count = data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    }
    const auto next = static_cast<std::int32_t>(count + 1);
    platform::setNumber(key.get(), valueName.c_str(), next);
    // A count that could not be stored is not reported as if it had been.
    return transaction.commit() == ERROR_SUCCESS ? next : 0;
}

}  // namespace report
