// Frozen bit patterns of float results: every compiler, optimisation level and machine must agree.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/math/DetMath.h"
#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"

namespace engine {
namespace {

// Compares computed results with stored bit patterns, so a change in the last bit fails a test.
// The Bits overloads turn a float or double into an integer of the same width, which makes
// EXPECT_EQ tell 0.0 from -0.0. Each table holds inputs next to expected patterns, and the loops
// run them through the Mathf, detmath, Quaternion or Matrix4x4 functions. The quaternion and
// matrix tests chain several operations, so a changed bit in an early step can show up in the
// later patterns too.
uint32_t Bits(float f) {
    return std::bit_cast<uint32_t>(f);
}
// Overload resolution follows the result type, so a float widened to double before the call would
// yield a 64-bit pattern and match none of the 32-bit constants.
uint64_t Bits(double d) {
    return std::bit_cast<uint64_t>(d);
}

TEST(GoldenBits, FloatTrigonometry) {
    struct Case {
        float x;
        uint32_t sin, cos, tan;
    };
    // The float 1.57079637 lies about 4.4e-8 above pi/2. Its cosine is therefore a small negative
    // number, not 0, and its tangent is about -2.3e7. 0x3F800000 is 1.0f, the expected tangent at
    // 0.785398185.
    const Case cases[] = {
        {0.5f, 0x3EF57744u, 0x3F60A940u, 0x3F0BDA7Bu},
        {1.0f, 0x3F576AA4u, 0x3F0A5140u, 0x3FC75923u},
        {2.0f, 0x3F68C7B7u, 0xBED51133u, 0xC00BD7B1u},
        {3.0f, 0x3E1081C3u, 0xBF7D7026u, 0xBE11F7B9u},
        {10.0f, 0xBF0B44F8u, 0xBF56CD64u, 0x3F25FAFAu},
        {100.0f, 0xBF01A12Eu, 0x3F5CC0EEu, 0xBF1653A7u},
        {1000.0f, 0x3F53AE61u, 0x3F0FF813u, 0x3FBC3395u},
        {12345.678f, 0xBF344B08u, 0x3F35BE20u, 0xBF7DF549u},
        {-0.75f, 0xBF2E7FE1u, 0x3F3B4FF6u, 0xBF6E7D1Bu},
        {1e-3f, 0x3A83126Eu, 0x3F7FFFF8u, 0x3A831272u},
        {1e6f, 0xBEB33259u, 0x3F6FCEFDu, 0xBEBF4BB4u},
        {3e38f, 0x3F5FF9C4u, 0xBEF7F57Cu, 0xBFE73D2Du},
        {0.785398185f, 0x3F3504F3u, 0x3F3504F3u, 0x3F800000u},
        {1.57079637f, 0x3F800000u, 0xB33BBD2Eu, 0xCBAE8A4Au},
        {3.14159274f, 0xB3BBBD2Eu, 0xBF800000u, 0x33BBBD2Eu},
        {-200.5f, 0x3F0866E9u, 0x3F58A26Du, 0x3F21302Au},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(Mathf::Sin(c.x)), c.sin) << c.x;
        EXPECT_EQ(Bits(Mathf::Cos(c.x)), c.cos) << c.x;
        EXPECT_EQ(Bits(Mathf::Tan(c.x)), c.tan) << c.x;
    }
}

TEST(GoldenBits, FloatArcFunctions) {
    struct Case {
        float x;
        // The arctangent is taken at seven times x, because asin and acos confine x to [-1, 1]
        // while atan should also be tested beyond it. The row for 0.3 thus checks atan(2.1), about
        // 1.126.
        uint32_t asin, acos, atanOfSevenX;
    };
    // 0.707106769 is slightly less than the square root of one half, so its arcsine pattern is one
    // step below its arccosine pattern.
    const Case cases[] = {
        {-1.0f, 0xBFC90FDBu, 0x40490FDBu, 0xBFB6E62Cu}, {-0.9f, 0xBF8F549Bu, 0x402C323Bu, 0xBFB4E99Eu},
        {-0.5f, 0xBF060A92u, 0x40060A92u, 0xBFA57088u}, {-0.1f, 0xBDCD2494u, 0x3FD5E224u, 0xBF1C5889u},
        {0.0f, 0x00000000u, 0x3FC90FDBu, 0x00000000u},  {0.3f, 0x3E9C00ADu, 0x3FA20FAFu, 0x3F902D20u},
        {0.6f, 0x3F24BC7Eu, 0x3F6D6338u, 0x3FAB248Fu},  {0.99f, 0x3FB6F1E4u, 0x3E10EFB5u, 0x3FB6B7D8u},
        {1.0f, 0x3FC90FDBu, 0x00000000u, 0x3FB6E62Cu},  {0.707106769f, 0x3F490FDAu, 0x3F490FDBu, 0x3FAF8BA5u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(Mathf::Asin(c.x)), c.asin) << c.x;
        EXPECT_EQ(Bits(Mathf::Acos(c.x)), c.acos) << c.x;
        EXPECT_EQ(Bits(Mathf::Atan(c.x * 7.0f)), c.atanOfSevenX) << c.x;
    }
    struct Pair {
        float y, x;
        uint32_t atan2;
    };
    // The sign combinations select the quadrant: (1, -1) gives 3*pi/4 and (-1, -1) gives -3*pi/4.
    // For (1e5, 1e-5) the ratio is 1e10, and the angle rounds to the float nearest pi/2.
    const Pair pairs[] = {
        {1.0f, 1.0f, 0x3F490FDBu},    {1.0f, -1.0f, 0x4016CBE4u}, {-1.0f, -1.0f, 0xC016CBE4u},
        {-1.0f, 1.0f, 0xBF490FDBu},   {0.5f, 2.0f, 0x3E7ADBB0u},  {3.0f, -0.25f, 0x3FD3B43Au},
        {-1e-3f, -5.0f, 0xC0490C94u}, {1e5f, 1e-5f, 0x3FC90FDBu},
    };
    for (const Pair& p : pairs) {
        EXPECT_EQ(Bits(Mathf::Atan2(p.y, p.x)), p.atan2) << p.y << ", " << p.x;
    }
}

TEST(GoldenBits, DegreeSineAndCosine) {
    struct Case {
        double degrees;
        uint64_t sin, cos;
    };
    // The patterns record what the functions return, not the ideal values. The sine of 30 is
    // stored as one step below 0.5, so an implementation returning exactly 0.5 fails here.
    // 10000000000.25 reduces to 280.25 degrees, which tests the reduction of a large fractional
    // angle.
    const Case cases[] = {
        {1, 0x3F91DF0B2B89DD1Eull, 0x3FEFFEC097F5AF8Aull},
        {0.5, 0x3F81DF37C4954C21ull, 0x3FEFFFB02599C9CDull},
        {30, 0x3FDFFFFFFFFFFFFFull, 0x3FEBB67AE8584CABull},
        {45, 0x3FE6A09E667F3BCCull, 0x3FE6A09E667F3BCDull},
        {60, 0x3FEBB67AE8584CABull, 0x3FDFFFFFFFFFFFFFull},
        {123.456, 0x3FEAB2A9B25A9AB9ull, 0xBFE1A43870D371F9ull},
        {-77.700000000000003, 0xBFEF43F5149CD4EBull, 0x3FCB4494670D7988ull},
        {10000000000.25, 0xBFEF7D42EACA5CEDull, 0x3FC6C6DAA62C1695ull},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bits(detmath::SinDeg(c.degrees)), c.sin) << c.degrees;
        EXPECT_EQ(Bits(detmath::CosDeg(c.degrees)), c.cos) << c.degrees;
    }
}

TEST(GoldenBits, EulerRotationsAndTheirReadBack) {
    struct Case {
        Vector3 euler;
        uint32_t q[4];
        uint32_t readBack[3];
    };
    // Read-back may name the same rotation by other angles. (100, 250, -80) comes back as x = 80,
    // y = 70 and z one step below 100. Near x = 90 accuracy drops: z = 12 in the third row returns
    // as 0x413FFF74, slightly under 0x41400000.
    const Case cases[] = {
        {{30.0f, 45.0f, 60.0f},
         {0x3EC8A79Eu, 0x3E4D6028u, 0x3EB8896Au, 0x3F528664u},
         {0x41F00000u, 0x42340000u, 0x42700000u}},
        {{-10.0f, 200.0f, 33.3f},
         {0x3E975896u, 0x3F6F82E2u, 0x3D05CEB6u, 0xBE42E531u},
         {0x43AF0000u, 0x43480000u, 0x42053333u}},
        {{89.5f, -45.0f, 12.0f},
         {0x3F1E52F5u, 0xBEAD326Au, 0x3EAC4CB4u, 0x3F1FD6B3u},
         {0x42B30001u, 0x439D7FFCu, 0x413FFF74u}},
        {{100.0f, 250.0f, -80.0f},
         {0xBF2CCF94u, 0x3DF7A628u, 0xBE798F28u, 0xBF2F8F9Au},
         {0x42A00000u, 0x428C0000u, 0x42C7FFFFu}},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Euler(c.euler);
        // Signs count here: q and -q rotate alike, but the negated quaternion has different bits
        // and fails.
        EXPECT_EQ(Bits(q.x), c.q[0]) << c.euler.x;
        EXPECT_EQ(Bits(q.y), c.q[1]) << c.euler.x;
        EXPECT_EQ(Bits(q.z), c.q[2]) << c.euler.x;
        EXPECT_EQ(Bits(q.w), c.q[3]) << c.euler.x;
        const Vector3 e = q.get_eulerAngles();
        EXPECT_EQ(Bits(e.x), c.readBack[0]) << c.euler.x;
        EXPECT_EQ(Bits(e.y), c.readBack[1]) << c.euler.x;
        EXPECT_EQ(Bits(e.z), c.readBack[2]) << c.euler.x;
    }
}

TEST(GoldenBits, InverseOfATrsMatrix) {
    // Stored column after column. Entry 4 is about 0.375: cos(30) * sin(60) = 0.75, divided by the
    // x scale of 2. The fourth entry, 0x80000000, is negative zero, and a positive zero there
    // would fail.
    const uint32_t expected[16] = {
        0x3EA8E4B3u, 0xBF5F0669u, 0x3EFAD3E8u, 0x80000000u, 0x3EC00001u, 0x3F5DB3D9u,
        0xBECCCCCDu, 0x00000000u, 0xBCC20422u, 0x3FCA05AEu, 0x3EFAD3EAu, 0x00000000u,
        0x3EA709BCu, 0xBFD91860u, 0xC0404A66u, 0x3F800000u,
    };
    // Three different scales and a turn about all three axes make swapped rows, columns or factors
    // visible in the result.
    const Matrix4x4 m =
        Matrix4x4::TRS({1.5f, -2.0f, 3.0f}, Quaternion::Euler(30.0f, 45.0f, 60.0f), {2.0f, 0.5f, 1.25f})
            .get_inverse();
    for (int i = 0; i < 4; i++) {
        const Vector4 c = m.GetColumn(i);
        EXPECT_EQ(Bits(c.x), expected[i * 4 + 0]) << "column " << i;
        EXPECT_EQ(Bits(c.y), expected[i * 4 + 1]) << "column " << i;
        EXPECT_EQ(Bits(c.z), expected[i * 4 + 2]) << "column " << i;
        EXPECT_EQ(Bits(c.w), expected[i * 4 + 3]) << "column " << i;
    }
}

}  // namespace
}  // namespace engine
