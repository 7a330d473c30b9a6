// Handing a value's bytes out to a caller's buffer as the system's registry calls do, for the
// backends that keep values themselves (the Linux store, the Windows overlay's walks).
#ifndef FENWIX_PLATFORM_REGISTRY_COPY_H
#define FENWIX_PLATFORM_REGISTRY_COPY_H

#include "platform/Registry.h"

#include <cstring>
#include <string_view>

namespace platform {

// The size needed is always reported in *length; a buffer that is too short is left untouched
// (ERROR_MORE_DATA). A buffer without a length is refused.
inline LONG copyRegistryData(std::string_view bytes, BYTE* buffer, DWORD* length) {
    if (length == nullptr) {
        return buffer == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    }
    const DWORD available = *length;
    *length = static_cast<DWORD>(bytes.size());
    if (buffer == nullptr) {
        return ERROR_SUCCESS;
    }
    if (available < bytes.size()) {
        return ERROR_MORE_DATA;
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

}  // namespace platform

#endif
