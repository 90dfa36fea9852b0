// Vector2/3/4: normalization threshold, approximate and exact equality, products, angles and motion.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "tests/engine/math/VectorExpectations.h"

namespace engine {
namespace {

using test::ExpectExactly;

// Runs the three vector types through tables of inputs, often feeding one Vector3 row to Vector2
// and Vector4 as well by way of their conversions. Results that are exact in binary are compared
// with no tolerance, while normalized vectors and angles get a small one. The vectors' own == is
// approximate, so a check through it is looser than one through ExpectExactly.
TEST(Vector, NormalizedIsZeroAtOrBelowTheThreshold) {
    struct Case {
        Vector3 in;
        Vector3 expected;
    };
    const Case cases[] = {
        {{1e-6f, 0.0f, 0.0f}, Vector3::zero},
        {{1e-5f, 0.0f, 0.0f}, Vector3::zero},  // magnitude exactly at the threshold
        {{0.0f, 0.0f, 0.0f}, Vector3::zero},
        {{2e-5f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, -3.0f, 4.0f}, {0.0f, -0.6f, 0.8f}},
    };
    for (const Case& c : cases) {
        const Vector3 n = c.in.get_normalized();
        EXPECT_NEAR(n.x, c.expected.x, 1e-7f) << c.in.x;
        EXPECT_NEAR(n.y, c.expected.y, 1e-7f) << c.in.x;
        EXPECT_NEAR(n.z, c.expected.z, 1e-7f) << c.in.x;
        Vector3 v = c.in;
        v.Normalize();
        // Normalizing in place must give the same values as the copy, including the zero vector
        // for short input.
        ExpectExactly(v, n);
        // Takes y and z as a plane vector: the last row gives (-3, 4) and so (-0.6, 0.8), while
        // the rows along x give a zero vector that has to stay zero.
        EXPECT_TRUE(Vector2(c.in.y, c.in.z).get_normalized() == Vector2(c.expected.y, c.expected.z));
        const Vector4 n4 = Vector4(c.in).get_normalized();
        EXPECT_NEAR(n4.y, c.expected.y, 1e-7f);
    }
    // The length is about 1.4e-6, still under the threshold of 1e-5 although two components add to
    // it.
    EXPECT_EQ(Vector2(1e-6f, 1e-6f).get_normalized().x, 0.0f);
    EXPECT_EQ(Vector4(1e-6f, 0.0f, 0.0f, 1e-6f).get_normalized().w, 0.0f);
}

TEST(Vector, EqualityIsApproximateAndEqualsExact) {
    struct Case {
        float offset;
        bool approximatelyEqual;
    };
    // Squared distance below 1e-10: 9e-6 squared is 8.1e-11, 1.1e-5 squared is 1.21e-10.
    const Case cases[] = {{0.0f, true}, {9e-6f, true}, {1.1e-5f, false}, {1.0f, false}};
    const Vector3 base(1.0f, 2.0f, 3.0f);
    for (const Case& c : cases) {
        // The offset goes into x here and into z, y and w in the checks below, so an axis missing
        // from a distance would show.
        EXPECT_EQ(base == Vector3(1.0f + c.offset, 2.0f, 3.0f), c.approximatelyEqual) << c.offset;
        EXPECT_EQ(base != Vector3(1.0f, 2.0f, 3.0f + c.offset), !c.approximatelyEqual) << c.offset;
        EXPECT_EQ(Vector2(1.0f, 2.0f) == Vector2(1.0f, 2.0f + c.offset), c.approximatelyEqual) << c.offset;
        EXPECT_EQ(Vector4(1.0f, 2.0f, 3.0f, 4.0f) == Vector4(1.0f, 2.0f, 3.0f, 4.0f + c.offset),
                  c.approximatelyEqual)
            << c.offset;
        // Near 1 a float step is about 1.2e-7, so an offset of 9e-6 survives the addition and the
        // exact comparison sees it.
        EXPECT_EQ(base.Equals(Vector3(1.0f + c.offset, 2.0f, 3.0f)), c.offset == 0.0f) << c.offset;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 withNaN(nan, 0.0f, 0.0f);
    // A distance that involves NaN is NaN, and no comparison with the limit holds for it.
    EXPECT_FALSE(withNaN == withNaN);
    // Equals counts NaN as equal to itself, which a plain float comparison would not.
    EXPECT_TRUE(withNaN.Equals(withNaN));
    // The two zeros differ in their sign bit, so Equals cannot be a comparison of raw bytes
    // either.
    EXPECT_TRUE(Vector3(0.0f, 0.0f, 0.0f).Equals(Vector3(-0.0f, 0.0f, 0.0f)));
}

TEST(Vector, DirectionsAndCrossProductAreRightHanded) {
    ExpectExactly(Vector3::Cross(Vector3::right, Vector3::up), Vector3::forward);
    ExpectExactly(Vector3::Cross(Vector3::up, Vector3::forward), Vector3::right);
    ExpectExactly(Vector3::Cross(Vector3::forward, Vector3::right), Vector3::up);
    // Negating right makes its zero components negative zeros, which still compare equal to the
    // positive ones.
    ExpectExactly(Vector3::left, -Vector3::right);
    ExpectExactly(Vector3::down, -Vector3::up);
    ExpectExactly(Vector3::back, -Vector3::forward);
    EXPECT_EQ(Vector2::left.x, -1.0f);
    EXPECT_EQ(Vector2::down.y, -1.0f);
    // By component: 2*6 - 3*5 = -3, 3*4 - 1*6 = 6 and 1*5 - 2*4 = -3.
    ExpectExactly(Vector3::Cross({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}), {-3.0f, 6.0f, -3.0f});
    EXPECT_EQ(Vector3::Dot({1.0f, 2.0f, 3.0f}, {4.0f, -5.0f, 6.0f}), 12.0f);
    EXPECT_EQ(Vector2::Dot({1.0f, 2.0f}, {3.0f, -4.0f}), -5.0f);
    EXPECT_EQ(Vector4::Dot({1.0f, 2.0f, 3.0f, 4.0f}, Vector4::one), 10.0f);
}

// The inputs have whole-number lengths, such as 4 + 9 + 36 = 49 with root 7, so exact comparison
// is possible.
TEST(Vector, LengthsAndDistances) {
    EXPECT_EQ(Vector2(3.0f, 4.0f).get_magnitude(), 5.0f);
    EXPECT_EQ(Vector3(2.0f, 3.0f, 6.0f).get_magnitude(), 7.0f);
    EXPECT_EQ(Vector3(2.0f, 3.0f, 6.0f).get_sqrMagnitude(), 49.0f);
    EXPECT_EQ(Vector4(1.0f, 1.0f, 1.0f, 1.0f).get_magnitude(), 2.0f);
    EXPECT_EQ(Vector3::Distance({1.0f, 1.0f, 1.0f}, {3.0f, 4.0f, 7.0f}), 7.0f);
    EXPECT_EQ(Vector2::Distance({1.0f, 1.0f}, {4.0f, 5.0f}), 5.0f);
}

TEST(Vector, AngleIsUnsignedDegrees) {
    struct Case {
        Vector3 from, to;
        float degrees;
    };
    // Down gives 90 just as up does, because the angle carries no sign. A zero vector has no
    // direction and yields 0. With one tiny vector the product of lengths is 1e-9, above the
    // limit, so the true angle comes back.
    const Case cases[] = {
        {Vector3::right, Vector3::up, 90.0f},
        {Vector3::right, Vector3::down, 90.0f},
        {Vector3::right, Vector3::left, 180.0f},
        {{2.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 0.0f}, 0.0f},
        {{1.0f, 1.0f, 0.0f}, Vector3::right, 45.0f},
        {Vector3::zero, Vector3::up, 0.0f},
        {{1e-9f, 0.0f, 0.0f}, {0.0f, 1e-9f, 0.0f}, 0.0f},  // lengths' product below 1e-15
        {{1e-9f, 0.0f, 0.0f}, Vector3::up, 90.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.degrees, 1e-4f) << c.from.x << "," << c.from.y;
        // The arguments convert to Vector2 and lose z, which is 0 in every row, so the same angle
        // is expected.
        EXPECT_NEAR(Vector2::Angle(c.from, c.to), c.degrees, 1e-4f) << c.from.x << "," << c.from.y;
    }
}

TEST(Vector, LerpClampsAndLerpUnclampedExtrapolates) {
    const Vector3 a(0.0f, 10.0f, -2.0f);
    const Vector3 b(4.0f, 20.0f, 2.0f);
    // The step from a to b is (4, 10, 4), and a quarter of it added to a gives (1, 12.5, -1).
    ExpectExactly(Vector3::Lerp(a, b, 0.25f), {1.0f, 12.5f, -1.0f});
    // A factor above 1 must give b itself and one below 0 must give a, with no rounding left over.
    ExpectExactly(Vector3::Lerp(a, b, 2.0f), b);
    ExpectExactly(Vector3::Lerp(a, b, -1.0f), a);
    ExpectExactly(Vector3::LerpUnclamped(a, b, 2.0f), {8.0f, 30.0f, 6.0f});
    ExpectExactly(Vector3::LerpUnclamped(a, b, -1.0f), {-4.0f, 0.0f, -6.0f});
    const Vector2 l2 = Vector2::Lerp({0.0f, 0.0f}, {2.0f, 4.0f}, 1.5f);
    EXPECT_EQ(l2.x, 2.0f);
    EXPECT_EQ(l2.y, 4.0f);
    EXPECT_EQ(Vector4::LerpUnclamped(Vector4::zero, Vector4::one, 3.0f).w, 3.0f);
}

TEST(Vector, MoveTowardsNeverOvershoots) {
    struct Case {
        Vector3 current, target;
        float maxDelta;
        Vector3 expected;
    };
    // The target (3, 4, 0) is 5 away, which makes a step of 5 the boundary between moving and
    // landing. The last row has no distance at all, so a direction found by dividing by it would
    // be NaN.
    const Case cases[] = {
        {Vector3::zero, {10.0f, 0.0f, 0.0f}, 3.0f, {3.0f, 0.0f, 0.0f}},
        {Vector3::zero, {3.0f, 4.0f, 0.0f}, 5.0f, {3.0f, 4.0f, 0.0f}},    // exactly reaches
        {Vector3::zero, {3.0f, 4.0f, 0.0f}, 50.0f, {3.0f, 4.0f, 0.0f}},   // lands on target
        {Vector3::zero, {0.0f, 0.0f, 2.0f}, -1.0f, {0.0f, 0.0f, -1.0f}},  // negative moves away
        {Vector3::one, Vector3::one, 1.0f, Vector3::one},
    };
    for (const Case& c : cases) {
        const Vector3 moved = Vector3::MoveTowards(c.current, c.target, c.maxDelta);
        EXPECT_TRUE(moved == c.expected) << moved.x << "," << moved.y << "," << moved.z;
        // The row with a negative step differs only in z, so in two dimensions current and target
        // coincide and the result stays at the origin.
        const Vector2 moved2 = Vector2::MoveTowards(c.current, c.target, c.maxDelta);
        EXPECT_TRUE(moved2 == Vector2(c.expected)) << moved2.x << "," << moved2.y;
    }
    EXPECT_EQ(Vector4::MoveTowards(Vector4::zero, {0.0f, 0.0f, 0.0f, 8.0f}, 2.0f).w, 2.0f);
}

TEST(Vector, ComponentWiseHelpers) {
    ExpectExactly(Vector3::Scale({1.0f, 2.0f, 3.0f}, {2.0f, -1.0f, 0.5f}), {2.0f, -2.0f, 1.5f});
    ExpectExactly(Vector3::Min({1.0f, 5.0f, -3.0f}, {2.0f, 4.0f, -4.0f}), {1.0f, 4.0f, -4.0f});
    ExpectExactly(Vector3::Max({1.0f, 5.0f, -3.0f}, {2.0f, 4.0f, -4.0f}), {2.0f, 5.0f, -3.0f});
    const Vector2 q = Vector2(3.0f, 8.0f) / Vector2(2.0f, 4.0f);
    EXPECT_EQ(q.x, 1.5f);
    EXPECT_EQ(q.y, 2.0f);
    // The product is taken first: (2, 4, 6) less one on each axis is (1, 3, 5).
    ExpectExactly(2.0f * Vector3(1.0f, 2.0f, 3.0f) - Vector3::one, {1.0f, 3.0f, 5.0f});
    Vector3 v(1.0f, 2.0f, 3.0f);
    v += Vector3::one;
    v /= 2.0f;
    ExpectExactly(v, {1.0f, 1.5f, 2.0f});
}

TEST(Vector, ConversionsFillAndDropComponents) {
    // Each conversion here is implicit, which the tests that pass a Vector3 to Vector2 functions
    // also need. An explicit constructor would stop them from compiling.
    const Vector3 fromTwo = Vector2(1.0f, 2.0f);
    ExpectExactly(fromTwo, {1.0f, 2.0f, 0.0f});
    const Vector2 fromThree = Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(fromThree.x, 1.0f);
    EXPECT_EQ(fromThree.y, 2.0f);
    const Vector4 fromThreeToFour = Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(fromThreeToFour.z, 3.0f);
    // The added w is 0 rather than 1, so the length of the vector is unchanged by the conversion.
    EXPECT_EQ(fromThreeToFour.w, 0.0f);
    const Vector3 fromFour = Vector4(1.0f, 2.0f, 3.0f, 4.0f);
    ExpectExactly(fromFour, {1.0f, 2.0f, 3.0f});
}

}  // namespace
}  // namespace engine
