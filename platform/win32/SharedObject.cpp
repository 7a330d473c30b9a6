#include "platform/win32/SharedObject.h"

#include <sddl.h>

namespace platform {
namespace {

// Everyone may wait for the object and release it: SYNCHRONIZE and the modify-state rights of a
// mutex (1) and of a semaphore (2).
constexpr char kEveryoneMayWait[] = "D:(A;;0x100003;;;WD)";
constexpr DWORD kOpenRights = SYNCHRONIZE | MUTEX_MODIFY_STATE | SEMAPHORE_MODIFY_STATE;

// Creates the object with the shared rights or, when another user made it first, opens it.
template <typename Create, typename Open>
::HANDLE openShared(const std::string& name, Create create, Open open) {
    const std::string global = "Global\\" + name;
    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (ConvertStringSecurityDescriptorToSecurityDescriptorA(kEveryoneMayWait, SDDL_REVISION_1,
                                                             &descriptor, nullptr)) {
        attributes.lpSecurityDescriptor = descriptor;
    }
    ::HANDLE object = create(&attributes, global.c_str());
    if (object == nullptr && GetLastError() == ERROR_ACCESS_DENIED) {
        object = open(global.c_str());
    }
    const DWORD error = GetLastError();
    LocalFree(descriptor);
    SetLastError(error);
    return object;
}

}  // namespace

::HANDLE openSharedMutex(const std::string& name) {
    return openShared(
        name,
        [](SECURITY_ATTRIBUTES* attributes, const char* global) {
            return CreateMutexA(attributes, FALSE, global);
        },
        [](const char* global) { return OpenMutexA(kOpenRights, FALSE, global); });
}

::HANDLE openSharedSemaphore(const std::string& name) {
    return openShared(
        name,
        [](SECURITY_ATTRIBUTES* attributes, const char* global) {
            return CreateSemaphoreA(attributes, 1, 1, global);
        },
        [](const char* global) { return OpenSemaphoreA(kOpenRights, FALSE, global); });
}

}  // namespace platform
