#include "core/Object.h"

#include <gtest/gtest.h>

TEST(Object, Smoke) {
    core::Object o;
    EXPECT_EQ(o.release(), 0);
}
