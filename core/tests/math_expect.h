#pragma once
// Expectations shared by the geometry tests.
#include <gtest/gtest.h>

#include "core/math/vector.h"

namespace tarvik {

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

} // namespace tarvik
