// Setting and removing this process's environment variables on both systems, for tests that run
// the library with or without one (DISPLAY, the store's name).
#ifndef FENWIX_TESTS_SUPPORT_ENVIRONMENT_H
#define FENWIX_TESTS_SUPPORT_ENVIRONMENT_H

#include <stdlib.h>

#include <string>

namespace fenwix_test {

// The C runtime's copy is what getenv reads on both systems; on Windows _putenv_s keeps the
// process environment in step with it.
inline int setEnvironment(const char* name, const std::string& value) {
#ifdef _WIN32
    return ::_putenv_s(name, value.c_str());
#else
    return ::setenv(name, value.c_str(), 1);
#endif
}

// An empty value removes the variable on Windows.
inline int unsetEnvironment(const char* name) {
#ifdef _WIN32
    return ::_putenv_s(name, "");
#else
    return ::unsetenv(name);
#endif
}

}  // namespace fenwix_test

#endif
