// Camera maths in both projections: view corners, round trips, the oblique near plane, and the exact bits
// the simulation sees (the same in every build).
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/render/Rasterizer.h"
#include "tests/engine/render/RenderFixture.h"

namespace rendertest {
namespace {

using engine::Vector3;

// Checks a camera's conversions between screen, viewport and world points against hand-worked
// corners, then a slanted near plane and the float bits of the results. The first test places a
// camera for each ViewCase row and compares through ExpectNear, which allows 1e-4 per component
// and puts the case name in the failure text. The expected corners hold for the fixture's 64 x 36
// screen. The last test compares bit patterns with no tolerance, so the order in which it collects
// values is part of its expectation.
void ExpectNear(const Vector3& actual, const Vector3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// One row of the corner table. The depth is a distance along the view direction, not a world z: a
// camera at z -10 reaches z -6 at depth 4, and one at z 10 turned by 180 degrees reaches z 0 at
// depth 10.
struct ViewCase {
    const char* name;
    bool orthographic;
    Vector3 position;
    float yaw;
    float depth;
    // Expected world corners at that depth.
    Vector3 bottomLeft;
    Vector3 topRight;
};

TEST_F(RenderTest, ScreenCornersAreTheViewCornersAndInvertWorldToScreen) {
    // 64 x 36 screen: aspect 16/9. Perspective: 60 degrees vertical, half height at depth 10 is
    // 10 tan 30 = 5.7735027, half width 10.264005. Orthographic: size 1.8, half width 3.2.
    const std::vector<ViewCase> cases = {
        {"perspective", false, Vector3(1.0f, 2.0f, -10.0f), 0.0f, 10.0f,
         Vector3(1.0f - 10.264005f, 2.0f - 5.7735027f, 0.0f),
         Vector3(1.0f + 10.264005f, 2.0f + 5.7735027f, 0.0f)},
        {"orthographic", true, Vector3(1.0f, 2.0f, -10.0f), 0.0f, 4.0f, Vector3(-2.2f, 0.2f, -6.0f),
         Vector3(4.2f, 3.8f, -6.0f)},
        // Turned half round about y: it looks along -z, and screen left is world +x.
        {"perspective turned", false, Vector3(0.0f, 0.0f, 10.0f), 180.0f, 10.0f,
         Vector3(10.264005f, -5.7735027f, 0.0f), Vector3(-10.264005f, 5.7735027f, 0.0f)},
        {"orthographic turned", true, Vector3(0.0f, 0.0f, 10.0f), 180.0f, 10.0f, Vector3(3.2f, -1.8f, 0.0f),
         Vector3(-3.2f, 1.8f, 0.0f)},
    };
    for (const ViewCase& c : cases) {
        engine::Ref<engine::Camera> camera = MakeCamera(c.name, c.orthographic, c.position);
        camera->get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, c.yaw, 0.0f));
        const float w = static_cast<float>(camera->get_pixelWidth());
        const float h = static_cast<float>(camera->get_pixelHeight());
        const Vector3 bottomLeft = camera->ScreenToWorldPoint(Vector3(0.0f, 0.0f, c.depth));
        // (w, h) is the outer edge of the last pixel, not its centre, so it maps to the exact
        // corner of the view: the orthographic x is 1 + 3.2 = 4.2.
        const Vector3 topRight = camera->ScreenToWorldPoint(Vector3(w, h, c.depth));
        ExpectNear(bottomLeft, c.bottomLeft, std::string(c.name) + " bottom left");
        ExpectNear(topRight, c.topRight, std::string(c.name) + " top right");
        // Both corners, an off-centre point at half depth and the screen centre at depth 2.
        // Changing the depth shows that the perspective divide is undone with the point's own
        // depth.
        for (const Vector3& screen :
             {Vector3(0.0f, 0.0f, c.depth), Vector3(w, h, c.depth), Vector3(13.5f, 30.25f, c.depth * 0.5f),
              Vector3(w * 0.5f, h * 0.5f, 2.0f)}) {
            const Vector3 back = camera->WorldToScreenPoint(camera->ScreenToWorldPoint(screen));
            // x and y are pixels here. The orthographic view has 10 per unit, so an error of 1e-4
            // units is already 1e-3 pixels.
            EXPECT_NEAR(back.x, screen.x, 1e-3f) << c.name;
            EXPECT_NEAR(back.y, screen.y, 1e-3f) << c.name;
            EXPECT_NEAR(back.z, screen.z, 1e-3f) << c.name;
        }
        const Vector3 viewport = camera->WorldToViewportPoint(topRight);
        EXPECT_NEAR(viewport.x, 1.0f, 1e-5f) << c.name;
        EXPECT_NEAR(viewport.y, 1.0f, 1e-5f) << c.name;
        ExpectNear(camera->ViewportToWorldPoint(Vector3(0.0f, 0.0f, c.depth)), bottomLeft, c.name);
    }
}

TEST_F(RenderTest, ObliqueMatrixClipsAtThePlane) {
    engine::Ref<engine::Camera> camera = MakeCamera("Camera", false, Vector3::zero);
    // Camera space looks down -z: keep what lies 5 units or more in front (-z - 5 >= 0).
    const engine::Matrix4x4 oblique =
        camera->CalculateObliqueMatrix(engine::Vector4(0.0f, 0.0f, -1.0f, -5.0f));
    // Projects a camera-space point at the given depth and divides by w, so the near plane reads
    // -1 and the far plane 1. The point is off axis because x and y must not shift a plane that
    // faces the camera. The plane equation gives 6 - 5 = 1 at depth 6, on the kept side, and 4 - 5
    // = -1 at depth 4.
    const auto ndcZ = [&](float depth) {
        const engine::Vector4 clip = engine::Rasterizer::ToClip(oblique, Vector3(0.3f, -0.2f, -depth));
        return clip.z / clip.w;
    };
    EXPECT_NEAR(ndcZ(5.0f), -1.0f, 1e-4f);
    EXPECT_LT(ndcZ(4.0f), -1.0f);  // behind the plane: clipped
    EXPECT_GT(ndcZ(6.0f), -1.0f);
    EXPECT_LT(ndcZ(900.0f), 1.0f);
    // The projection of x and y is untouched.
    const engine::Matrix4x4 plain = camera->get_projectionMatrix();
    EXPECT_EQ(oblique.m00, plain.m00);
    EXPECT_EQ(oblique.m11, plain.m11);
}

TEST_F(RenderTest, ViewMathGivesTheSameBitsInEveryBuild) {
    engine::Ref<engine::Camera> perspective = MakeCamera("Perspective", false, Vector3(3.25f, 1.5f, -12.0f));
    perspective->set_fieldOfView(45.0f);
    perspective->get_transform()->set_rotation(engine::Quaternion::Euler(0.0f, 12.5f, 0.0f));
    engine::Ref<engine::Camera> orthographic = MakeCamera("Orthographic", true, Vector3(-7.0f, 0.5f, -10.0f));
    std::vector<float> values;
    // Perspective goes first. Three unprojected points and one projected point of 3 floats give 12
    // values per camera, 24 in total, in the order of the expected text.
    for (const engine::Ref<engine::Camera>& camera : {perspective, orthographic}) {
        for (const Vector3& p :
             {Vector3(0.0f, 0.0f, 12.0f), Vector3(64.0f, 36.0f, 12.0f), Vector3(17.0f, 5.5f, 3.0f)}) {
            const Vector3 world = camera->ScreenToWorldPoint(p);
            values.insert(values.end(), {world.x, world.y, world.z});
        }
        // A point outside the view is not clamped: the orthographic x is 32 + (1 + 7) * 10 = 112
        // on a screen 64 wide.
        const Vector3 screen = camera->WorldToScreenPoint(Vector3(1.0f, 2.0f, 3.0f));
        values.insert(values.end(), {screen.x, screen.y, screen.z});
    }
    std::string bits;
    for (const float value : values) {
        char text[16];
        // bit_cast keeps the representation, so a change in the last bit or in the sign of a zero
        // shows up. Eight digits, a space and the terminator take 10 of the 16 bytes.
        std::snprintf(text, sizeof(text), "%08x ", std::bit_cast<uint32_t>(value));
        bits += text;
    }
    EXPECT_EQ(bits,
              "c031e891 c05e1db4 3fd066b0 41679706 40cf0eda c00c9c20 4038da6a 3f23160c c10d8d3c 4174ac64 "
              "419c4723 416284eb c1233333 bfa66666 40000000 c0733333 40133333 40000000 c1080000 bf3ffffe "
              "c0e00000 42e00000 42040000 41500000 ")
        << "update the expected bits only when the maths change on purpose";
}

}  // namespace
}  // namespace rendertest
