// Reading an Object's reference count from outside, for tests of code that must take and give
// back references exactly once.
#ifndef FENWIX_TESTS_SUPPORT_REFERENCE_COUNT_H
#define FENWIX_TESTS_SUPPORT_REFERENCE_COUNT_H

#include "core/Object.h"

#include <cstdint>

namespace testsupport {

// The count without changing it: addRef lifts it by one and release hands back the rest.
inline std::int32_t countOf(core::Object& object) {
    object.addRef();
    return object.release();
}

}  // namespace testsupport

#endif
