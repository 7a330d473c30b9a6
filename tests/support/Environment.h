// Setting and removing this process's environment variables on both systems, for tests that run
// the library with or without one (DISPLAY, the store's name). The C runtime's copy is what getenv
// reads on both systems; on Windows the process environment is kept in step with it.
#ifndef FENWIX_TESTS_SUPPORT_ENVIRONMENT_H
#define FENWIX_TESTS_SUPPORT_ENVIRONMENT_H

#include <string>

namespace fenwix_test {

// 0 when done, as setenv and _putenv_s answer.
int setEnvironment(const char* name, const std::string& value);
int unsetEnvironment(const char* name);

}  // namespace fenwix_test

#endif
