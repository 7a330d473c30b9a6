#include "tests/support/Environment.h"

#include <stdlib.h>

namespace fenwix_test {

// _putenv_s keeps the process environment in step with the C runtime's copy.
int setEnvironment(const char* name, const std::string& value) {
    return ::_putenv_s(name, value.c_str());
}

// An empty value removes the variable.
int unsetEnvironment(const char* name) {
    return ::_putenv_s(name, "");
}

}  // namespace fenwix_test
