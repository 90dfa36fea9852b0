// Quaternion: Euler construction order, exact read-back at right angles, folding, and the constructors.
#include "engine/math/Quaternion.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/engine/math/VectorExpectations.h"

namespace engine {
namespace {

using test::ExpectNear;

// q and -q are the same rotation, so compare what they do to two axes.
void ExpectSameRotation(const Quaternion& a, const Quaternion& b, float tolerance) {
    // Two axes are needed: comparing forward alone would miss a difference in the turn about
    // forward itself. Once forward and up agree, the third axis follows.
    ExpectNear(a * Vector3::forward, b * Vector3::forward, tolerance);
    ExpectNear(a * Vector3::up, b * Vector3::up, tolerance);
}

TEST(Quaternion, HalfTurnAboutYIsExact) {
    const Quaternion q = Quaternion::Euler(0.0f, 180.0f, 0.0f);
    // The half angle is 90 degrees, so y is its sine and w its cosine. A cosine taken in rounded
    // radians would leave a tiny nonzero w, which the exact comparisons reject.
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_EQ(q.y, 1.0f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_EQ(q.w, 0.0f);
    const Vector3 e = q.get_eulerAngles();
    EXPECT_EQ(e.x, 0.0f);
    EXPECT_EQ(e.y, 180.0f);
    EXPECT_EQ(e.z, 0.0f);
    // Under an identity parent the world rotation mirrors x exactly.
    const Quaternion world = Quaternion::identity * q;
    // Multiplying by the identity must not disturb a single component, or the angle would stop
    // being exactly 180.
    EXPECT_EQ(world.get_eulerAngles().y, 180.0f);
    const Vector3 mirrored = world * Vector3(1.0f, 2.0f, 3.0f);
    EXPECT_EQ(mirrored.x, -1.0f);
    EXPECT_EQ(mirrored.y, 2.0f);
    EXPECT_EQ(mirrored.z, -3.0f);
    EXPECT_TRUE(Quaternion::AngleAxis(180.0f, Vector3::up).Equals(q));
}

TEST(Quaternion, EulerReadBackIsExactAtRightAngles) {
    struct Case {
        Vector3 in, out;
    };
    // Angles come back in [0, 360), so -90 reads as 270 and 540 as 180. An x of 180 is outside the
    // range that read-back uses for x, so the same rotation is reported as y = 180 and z = 180.
    const Case cases[] = {
        {{0.0f, 90.0f, 0.0f}, {0.0f, 90.0f, 0.0f}},     {{0.0f, 270.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},
        {{0.0f, -90.0f, 0.0f}, {0.0f, 270.0f, 0.0f}},   {{0.0f, 0.0f, 90.0f}, {0.0f, 0.0f, 90.0f}},
        {{0.0f, 0.0f, 180.0f}, {0.0f, 0.0f, 180.0f}},   {{0.0f, 540.0f, 0.0f}, {0.0f, 180.0f, 0.0f}},
        {{90.0f, 0.0f, 0.0f}, {90.0f, 0.0f, 0.0f}},     {{180.0f, 0.0f, 0.0f}, {0.0f, 180.0f, 180.0f}},
        {{0.0f, 180.0f, 90.0f}, {0.0f, 180.0f, 90.0f}}, {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vector3 e = Quaternion::Euler(c.in).get_eulerAngles();
        // Exact comparison is the point of this test; a tolerance would let 89.99999 pass for 90.
        EXPECT_EQ(e.x, c.out.x) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(e.y, c.out.y) << c.in.x << "," << c.in.y << "," << c.in.z;
        EXPECT_EQ(e.z, c.out.z) << c.in.x << "," << c.in.y << "," << c.in.z;
    }
}

TEST(Quaternion, EulerReadBackIsNotSnapped) {
    // Guards the exact read-back above against being achieved by rounding: an angle 0.1 away from
    // 180 must keep its own value.
    const Vector3 e = Quaternion::Euler(0.0f, 179.9f, 0.0f).get_eulerAngles();
    EXPECT_NE(e.y, 180.0f);
    EXPECT_NEAR(e.y, 179.9f, 1e-4f);
}

TEST(Quaternion, EulerRoundTripsAndFoldsXBeyondNinety) {
    struct Case {
        Vector3 in, out;
    };
    // An x beyond 90 is replaced by 180 - x while y and z each gain 180, so (120, 30, 40) returns
    // as (60, 210, 220). At x = -90 y and z turn about the same line and their sum counts: 10 + 20
    // comes back as y = 30, z = 0.
    const Case cases[] = {
        {{30.0f, 45.0f, 60.0f}, {30.0f, 45.0f, 60.0f}},    {{-30.0f, 200.0f, 10.0f}, {330.0f, 200.0f, 10.0f}},
        {{80.0f, 300.0f, 5.0f}, {80.0f, 300.0f, 5.0f}},    {{100.0f, 0.0f, 0.0f}, {80.0f, 180.0f, 180.0f}},
        {{-100.0f, 0.0f, 0.0f}, {280.0f, 180.0f, 180.0f}}, {{120.0f, 30.0f, 40.0f}, {60.0f, 210.0f, 220.0f}},
        {{90.0f, 30.0f, 0.0f}, {90.0f, 30.0f, 0.0f}},      {{-90.0f, 30.0f, 0.0f}, {270.0f, 30.0f, 0.0f}},
        {{90.0f, 30.0f, 20.0f}, {90.0f, 10.0f, 0.0f}},  // straight down: only y - z is defined
        {{-90.0f, 10.0f, 20.0f}, {270.0f, 30.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.in);
        ExpectNear(q.get_eulerAngles(), c.out, 1e-4f);
        // Whatever angles were reported, building from them must give the original rotation again,
        // even where they differ from the input.
        ExpectSameRotation(Quaternion::Euler(q.get_eulerAngles()), q, 1e-5f);
    }
}

TEST(Quaternion, ReadBackReproducesTheRotationEverywhere) {
    uint32_t state = 12345u;
    // The state is captured by reference, so each call moves the sequence on and the second loop
    // below continues where the first stopped.
    auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        // The top 24 bits fit a float exactly, and dividing by 2^24 gives [0, 1), which is
        // stretched to [-360, 360). The low bits of such a generator repeat quickly, so they are
        // dropped.
        return static_cast<float>(state >> 8) / 16777216.0f * 720.0f - 360.0f;
    };
    for (int i = 0; i < 2000; i++) {
        // C++ does not fix the order of the three calls, so compilers may assign the numbers to
        // different axes. The checks hold for any angles and do not depend on it.
        const Quaternion q = Quaternion::Euler(next(), next(), next());
        const Vector3 e = q.get_eulerAngles();
        for (const float angle : {e.x, e.y, e.z}) {
            EXPECT_GE(angle, 0.0f);
            // Strictly below 360 matters: a tiny negative angle such as -1e-6 plus 360 rounds to
            // 360 in float and must not be returned as such.
            EXPECT_LT(angle, 360.0f);
        }
        ExpectSameRotation(Quaternion::Euler(e), q, 1e-5f);
    }
    // Near straight up or down, where y and z start to trade places.
    for (const float x : {90.0f, 89.999f, 89.99f, 89.9f, 90.001f, -90.0f, -89.999f, 269.99f}) {
        for (int i = 0; i < 50; i++) {
            // Close to the poles different y and z pairs describe nearly the same rotation, so the
            // rotations are compared and not the angles.
            const Quaternion q = Quaternion::Euler(x, next(), next());
            ExpectSameRotation(Quaternion::Euler(q.get_eulerAngles()), q, 1e-5f);
        }
    }
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler, in, out;
    };
    // The two-angle rows tell the orders apart. For (90, 90, 0), x first takes up to forward and y
    // then takes forward to right; with y first, up would stay put and x would turn it to forward.
    const Case cases[] = {
        {{90.0f, 0.0f, 0.0f}, Vector3::forward, Vector3::down},
        {{0.0f, 90.0f, 0.0f}, Vector3::forward, Vector3::right},
        {{0.0f, 0.0f, 90.0f}, Vector3::right, Vector3::up},
        {{90.0f, 90.0f, 0.0f}, Vector3::up, Vector3::right},       // x first, then y
        {{0.0f, 90.0f, 90.0f}, Vector3::right, Vector3::up},       // z first, then y
        {{90.0f, 0.0f, 90.0f}, Vector3::right, Vector3::forward},  // z first, then x
    };
    for (const Case& c : cases) {
        ExpectNear(Quaternion::Euler(c.euler) * c.in, c.out, 1e-6f);
    }
}

TEST(Quaternion, AngleAxisAndAngle) {
    ExpectNear(Quaternion::AngleAxis(90.0f, Vector3::forward) * Vector3::right, Vector3::up, 1e-6f);
    // The axis has length 5, so it must be normalised before use. A zero axis cannot be, and the
    // next line expects the identity for it.
    ExpectNear(Quaternion::AngleAxis(90.0f, {0.0f, 0.0f, 5.0f}) * Vector3::right, Vector3::up, 1e-6f);
    EXPECT_TRUE(Quaternion::AngleAxis(30.0f, Vector3::zero).Equals(Quaternion::identity));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, Quaternion::Euler(0.0f, 90.0f, 0.0f)), 90.0f, 1e-3f);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::Euler(0.0f, 0.0f, 10.0f), Quaternion::Euler(0.0f, 0.0f, 40.0f)),
                30.0f, 1e-3f);
    const Quaternion q = Quaternion::Euler(10.0f, 20.0f, 30.0f);
    // Rounding can leave the dot product of q with itself slightly off 1, where a plain arccosine
    // would give a small angle or NaN. Exactly 0 is required.
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0f);
    EXPECT_EQ(Quaternion::Angle(q, {-q.x, -q.y, -q.z, -q.w}), 0.0f);  // the same rotation
}

TEST(Quaternion, FromToRotationTurnsOneDirectionIntoTheOther) {
    struct Case {
        Vector3 from, to;
    };
    // For opposite directions such as up and down the cross product is zero and gives no axis, so
    // some perpendicular axis has to be chosen. The longer vectors check that length has no
    // influence.
    const Case cases[] = {
        {Vector3::right, Vector3::up},        {{1.0f, 2.0f, 3.0f}, {-2.0f, 0.5f, 1.0f}},
        {Vector3::up, Vector3::down},         {Vector3::right, Vector3::left},
        {Vector3::forward, Vector3::forward}, {{0.0f, 3.0f, 0.0f}, {0.0f, 0.0f, -2.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::FromToRotation(c.from, c.to);
        ExpectNear(q * c.from.get_normalized(), c.to.get_normalized(), 1e-5f);
        // The result must also have unit length, since later products assume a pure rotation.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(Quaternion::FromToRotation(Vector3::zero, Vector3::up).Equals(Quaternion::identity));
}

TEST(Quaternion, LookRotationAlignsForwardAndUp) {
    struct Case {
        Vector3 forward, upwards;
    };
    // In the third row the up hint is not perpendicular to forward, so it cannot be matched
    // exactly. That is why the loop checks that up is at a right angle to forward and on the
    // hint's side.
    const Case cases[] = {
        {Vector3::forward, Vector3::up},
        {Vector3::right, Vector3::up},
        {{1.0f, 1.0f, -1.0f}, Vector3::up},
        {Vector3::back, {1.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::LookRotation(c.forward, c.upwards);
        const Vector3 f = c.forward.get_normalized();
        ExpectNear(q * Vector3::forward, f, 1e-5f);
        const Vector3 up = q * Vector3::up;
        EXPECT_NEAR(Vector3::Dot(up, f), 0.0f, 1e-5f);
        EXPECT_GT(Vector3::Dot(up, c.upwards), 0.0f);  // up stays on the side of `upwards`
    }
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::forward).Equals(Quaternion::identity));
    // Looking straight back with y up is a half turn about y, whose quaternion is (0, 1, 0, 0).
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::back).Equals(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(Quaternion::LookRotation(Vector3::zero).Equals(Quaternion::identity));
    // Forward parallel to the up hint leaves the roll open, so the check covers just the viewing
    // direction.
    ExpectNear(Quaternion::LookRotation(Vector3::up, Vector3::up) * Vector3::forward, Vector3::up, 1e-5f);
}

TEST(Quaternion, ProductsComposeAndInverseUndoes) {
    const Quaternion a = Quaternion::Euler(10.0f, 70.0f, -20.0f);
    const Quaternion b = Quaternion::Euler(-45.0f, 5.0f, 100.0f);
    const Vector3 v(1.0f, -2.0f, 0.5f);
    // The right factor acts first, as with matrices: rotating by the product equals rotating by b
    // and then by a.
    ExpectNear((a * b) * v, a * (b * v), 1e-5f);
    ExpectNear(Quaternion::Inverse(a) * (a * v), v, 1e-5f);
    // This == allows for rounding in the product, while the Equals check below expects
    // multiplication by the identity to change nothing.
    EXPECT_TRUE(a * Quaternion::Inverse(a) == Quaternion::identity);
    EXPECT_TRUE((Quaternion::identity * a).Equals(a));
}

TEST(Quaternion, ApproximateEqualityAndNormalize) {
    // The dot product of these two is cos(0.005 degrees), about 1 - 3.8e-9, which a float cannot
    // tell from 1. For a full degree it is about 0.99996 and == must say no. Equals still sees the
    // differing z.
    EXPECT_TRUE(Quaternion::Euler(0.0f, 0.0f, 0.0f) == Quaternion::Euler(0.0f, 0.0f, 0.01f));
    EXPECT_FALSE(Quaternion::Euler(0.0f, 0.0f, 0.0f) == Quaternion::Euler(0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(Quaternion::Euler(0.0f, 0.0f, 0.0f).Equals(Quaternion::Euler(0.0f, 0.0f, 0.01f)));
    // A quaternion of length 0 has no direction to keep, so the identity stands in and a division
    // by zero is avoided.
    EXPECT_TRUE(Quaternion::Normalize({0.0f, 0.0f, 0.0f, 0.0f}).Equals(Quaternion::identity));
    EXPECT_TRUE(Quaternion::Normalize({0.0f, 2.0f, 0.0f, 0.0f}).Equals(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)));
    // The length is sqrt(9 + 16) = 5, giving 0.6 and 0.8. The member form changes q in place,
    // whereas the static form above returns a new value.
    Quaternion q(3.0f, 0.0f, 0.0f, 4.0f);
    q.Normalize();
    EXPECT_FLOAT_EQ(q.x, 0.6f);
    EXPECT_FLOAT_EQ(q.w, 0.8f);
    Quaternion viaSetter;
    // The setter must build the same quaternion as Euler does for these angles, down to the exact
    // zeros.
    viaSetter.set_eulerAngles({0.0f, 180.0f, 0.0f});
    EXPECT_TRUE(viaSetter.Equals(Quaternion(0.0f, 1.0f, 0.0f, 0.0f)));
}

}  // namespace
}  // namespace engine
