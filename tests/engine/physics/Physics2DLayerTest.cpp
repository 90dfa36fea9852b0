// The layer collision matrix and layer masks formed from layer names.
#include "engine/physics/Physics2D.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/object/LayerMask.h"
#include "engine/object/ProjectSettings.h"
#include "tests/engine/physics/ColliderBuilders.h"
#include "tests/support/ObjectBuilders.h"

namespace engine {
namespace {

using Physics2DLayerTest = testkit::ObjectWorldTest;

TEST_F(Physics2DLayerTest, TheMatrixIsSymmetricAndHoldsOnlyTheIgnoredPairs) {
    // Chosen to cover a larger layer given first, a layer paired with itself, two pairs sharing
    // layer 17, and both ends of the range.
    const std::pair<int32_t, int32_t> ignored[] = {{12, 11}, {13, 10}, {17, 17}, {17, 18}, {0, 31}};
    for (const auto& [a, b] : ignored) {
        Physics2D::IgnoreLayerCollision(a, b);
    }
    // Walks all 1024 ordered pairs, so a setting that spills into a neighbouring cell is caught as
    // well as one that is lost.
    for (int32_t a = 0; a < 32; ++a) {
        for (int32_t b = 0; b < 32; ++b) {
            bool listed = false;
            for (const auto& [x, y] : ignored) {
                // A pair counts as listed in either order, which is what makes this a check of
                // symmetry.
                listed = listed || (x == a && y == b) || (x == b && y == a);
            }
            ASSERT_EQ(Physics2D::GetIgnoreLayerCollision(a, b), listed) << a << ", " << b;
        }
    }
    // Clearing one direction clears both.
    Physics2D::IgnoreLayerCollision(11, 12, false);
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(12, 11));
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(11, 12));
    // Clearing 11 and 12 must leave the other pairs alone.
    EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(18, 17));
    // The project starts with nothing ignored.
    ProjectSettings::Reset();
    EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(17, 17));
}

TEST_F(Physics2DLayerTest, LayersOutsideTheRangeAreRefused) {
    // The values just outside 0 to 31, tried in each position, so both arguments have to be
    // checked.
    for (const auto& [a, b] : {std::pair{-1, 0}, std::pair{0, -1}, std::pair{32, 5}, std::pair{5, 32}}) {
        SCOPED_TRACE(std::to_string(a) + ", " + std::to_string(b));
        EXPECT_THROW(Physics2D::GetIgnoreLayerCollision(a, b), ArgumentOutOfRangeError);
        EXPECT_THROW(Physics2D::IgnoreLayerCollision(a, b, true), ArgumentOutOfRangeError);
    }
    // Shows that the refused calls changed nothing. Had -1 wrapped to 31 or 32 to 0, pairs such as
    // 31 and 0 or 5 and 0 would now be ignored.
    for (int32_t layer = 0; layer < 32; ++layer) {
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(layer, 0));
        EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(layer, 31));
    }
}

TEST_F(Physics2DLayerTest, AnUnknownLayerNameMasksLayer31) {
    ProjectSettings::SetLayerName(8, "Ground");
    testkit::PlacedBox("Ground", {0, 0, 0}, {1, 1}, 8);
    testkit::PlacedBox("Top", {5, 0, 0}, {1, 1}, 31);
    testkit::PlacedBox("Default", {10, 0, 0}, {1, 1}, 0);
    // Keeps the low five bits of the layer: "Ground" gives 8 and mask 256, while -1 for an unknown
    // name becomes 31 and selects layer 31. The shift is unsigned because bit 31 is the sign bit
    // of an int32_t.
    const auto maskOf = [](const char* name) {
        const int32_t layer = LayerMask::NameToLayer(name);
        return static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
    };
    EXPECT_EQ(LayerMask::NameToLayer("NoSuchLayer"), -1);
    struct Case {
        const char* layerName;
        float x;
        bool hit;
    };
    const Case cases[] = {
        {"Ground", 0, true},       {"Ground", 5, false},       {"NoSuchLayer", 5, true},
        {"NoSuchLayer", 0, false}, {"NoSuchLayer", 10, false}, {"Default", 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layerName) + " at " + std::to_string(c.x));
        EXPECT_EQ(
            static_cast<bool>(Physics2D::Raycast({c.x, 5}, {0, -1}, Mathf::Infinity, maskOf(c.layerName))),
            c.hit);
    }
}

}  // namespace
}  // namespace engine
