// The fixture of tests of the library's services: a machine store of the test's own, and the
// settings, process-wide state and catalogues as a freshly loaded library has them, before and
// after each test.
#ifndef FENWIX_TESTS_SUPPORT_SERVICES_TEST_H
#define FENWIX_TESTS_SUPPORT_SERVICES_TEST_H

#include "tests/support/SharedStateReset.h"
#include "tests/support/TempRegistry.h"

namespace fenwix_test {

class ServicesTest : public TempRegistry {
protected:
    void SetUp() override {
        TempRegistry::SetUp();
        resetSharedState();
    }

    void TearDown() override {
        resetSharedState();
        TempRegistry::TearDown();
    }
};

}  // namespace fenwix_test

#endif
