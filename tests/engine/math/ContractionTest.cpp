// The library's float expressions are evaluated unfused: each product rounds before the sum.
#include <gtest/gtest.h>

#include "engine/math/Mathf.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
namespace {

// a * a rounds to 1 + 2^-11 (the exact square is 1 + 2^-11 + 2^-24), so a * a + c is 0 unfused
// and 2^-24 when fused into one multiply-add.
volatile float va = 1.0f + 0x1p-12f;
volatile float vc = -(1.0f + 0x1p-11f);

TEST(Contraction, ProductsRoundBeforeTheyAreSummed) {
    const float a = va;
    const float c = vc;
    struct Case {
        const char* site;
        float result;
    };
    const Case cases[] = {
        {"Vector2::Dot", Vector2::Dot({a, c}, {a, 1.0f})},
        {"Vector3::Dot", Vector3::Dot({a, 0.0f, c}, {a, 0.0f, 1.0f})},
        {"Vector3::Cross", Vector3::Cross({0.0f, a, 1.0f}, {0.0f, -c, a}).x},
        {"Mathf::LerpUnclamped", Mathf::LerpUnclamped(c, c + a, a)},
        {"Matrix4x4::MultiplyPoint3x4",
         Matrix4x4({a, 0.0f, 0.0f, 0.0f}, {c, 1.0f, 0.0f, 0.0f}, Vector4::zero, Vector4::zero)
             .MultiplyPoint3x4({a, 1.0f, 0.0f})
             .x},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.result, 0.0f) << k.site << " gave " << k.result << " (fused would be 2^-24)";
    }
}

}  // namespace
}  // namespace engine
