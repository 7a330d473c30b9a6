/*
 * Thin wrappers over the POSIX calls: setting replaces an existing value; both return 0 on
 * success.
 */
#include "tests/support/Environment.h"

#include <stdlib.h>

namespace fenwix_test {

int setEnvironment(const char* name, const std::string& value) {
    return ::setenv(name, value.c_str(), 1);
}

int unsetEnvironment(const char* name) {
    return ::unsetenv(name);
}

}  // namespace fenwix_test
