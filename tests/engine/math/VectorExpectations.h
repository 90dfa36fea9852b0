// Per-axis Vector3 expectations shared by this module's tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/math/Vector3.h"

namespace engine::test {

/// Every axis equal to the bit (no tolerance).
inline void ExpectExactly(const Vector3& actual, const Vector3& expected) {
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

/// Every axis within `tolerance`.
inline void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

}  // namespace engine::test
