// Colour fades, RGB and HSL conversions, the presentation generator's colours and the debug shapes.
#include "game/core/ColorFader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/math/Random.h"
#include "engine/render/Mesh.h"
#include "engine/system/Debug.h"
#include "game/core/ColorDebugUtil.h"
#include "game/core/FixedMath.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Color;
using engine::Vector3;

// Checks colour code from three sides: fades that report to listeners, conversions between RGB and
// HSL, and wireframe shapes drawn through the debug line hook. The fade tests record what
// listeners receive and compare the whole sequence, so the number and order of calls matter as
// much as the colours. The drawing tests share a fixture that collects lines in the order they are
// drawn, and they clear that list between shapes. Random colours are compared with a replay of the
// same seed.
TEST(ColorFaderTest, FadeMovesBySharesOfTheRemainingWayThenLandsOnTheTarget) {
    ColorFader fader;
    std::vector<float> reds;
    fader.AddListener([&](const Color& c) { reds.push_back(c.r); });
    EXPECT_EQ(reds, std::vector<float>{0.5f});  // called at once with the grey start colour

    fader.FadeTo(Color(0, 0, 0, 1));
    for (int i = 0; i < 8; ++i) {
        fader.Step(0.125f);
    }
    // Shares 0, 0.25, 0.5, 0.75 and 1 of what is left, then the target once more; later steps do nothing.
    EXPECT_EQ(reds, (std::vector<float>{0.5f, 0.5f, 0.375f, 0.1875f, 0.046875f, 0.0f, 0.0f}));
    EXPECT_FALSE(fader.get_fading());
    EXPECT_TRUE(fader.get_color().Equals(Color(0, 0, 0, 1)));

    std::vector<std::string> order;
    bool adding = false;
    fader.AddListener([&](const Color&) { order.push_back("second"); });
    fader.AddListener([&](const Color&) {
        order.push_back("third");
        if (adding) {
            // Cleared before the nested AddListener, so later notifications do not add another
            // listener.
            adding = false;
            fader.AddListener([&](const Color&) { order.push_back("late"); });
        }
    });
    // Adding the two listeners already called each of them once, and those entries must not count.
    order.clear();
    adding = true;
    fader.SetColor(Color::red);  // a listener added meanwhile is called once, on being added
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "late"}));
    order.clear();
    // The same sequence now has another cause: "late" is called as a regular listener, after the
    // earlier ones. Setting an unchanged colour still notifies.
    fader.SetColor(Color::red);
    EXPECT_EQ(order, (std::vector<std::string>{"second", "third", "late"}));
    EXPECT_FLOAT_EQ(reds.back(), 1.0f);
}

TEST(ColorFaderTest, ZeroDurationGoesStraightToTheTarget) {
    ColorFader fader;
    // With no duration there is no share to divide out, so the first step already lands on the
    // target instead of starting with share 0. The second step repeats the target and ends the
    // fade, giving three calls with the one from AddListener.
    fader.set_duration(0.0f);
    std::vector<Color> seen;
    fader.AddListener([&](const Color& c) { seen.push_back(c); });
    fader.FadeTo(Color::blue);
    fader.Step(0.02f);
    fader.Step(0.02f);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[1].Equals(Color::blue));
    EXPECT_TRUE(seen[2].Equals(Color::blue));
    EXPECT_FALSE(fader.get_fading());
}

TEST(ColorDebugUtilTest, RgbAndHsl) {
    struct Case {
        Vector3 rgb;
        Vector3 hsl;
    };
    // Hue is in degrees, saturation and lightness run from 0 to 1. Greys and black have no hue and
    // report 0. A negative hue wraps: (1, 0, 0.5) gives 60 x (0 - 0.5) = -30, hence 330. For
    // (0.25, 0.5, 0.25) lightness is 0.75 / 2 = 0.375 and saturation 0.25 / 0.75 = 1/3.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0.5f}},        {{0, 0, 1}, {240, 1, 0.5f}},
        {{0, 1, 0}, {120, 1, 0.5f}},      {{0.5f, 0.5f, 0.5f}, {0, 0, 0.5f}},
        {{1, 0, 0.5f}, {330, 1, 0.5f}},   {{0, 0, 0}, {0, 0, 0}},
        {{1, 0.5f, 0.5f}, {0, 1, 0.75f}}, {{0.25f, 0.5f, 0.25f}, {120, 1.0f / 3.0f, 0.375f}},
    };
    for (const Case& c : cases) {
        const Vector3 hsl = ColorDebugUtil::RgbToHsl(c.rgb.x, c.rgb.y, c.rgb.z);
        EXPECT_FLOAT_EQ(hsl.x, c.hsl.x) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
        EXPECT_FLOAT_EQ(hsl.y, c.hsl.y) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
        EXPECT_FLOAT_EQ(hsl.z, c.hsl.z) << c.rgb.x << " " << c.rgb.y << " " << c.rgb.z;
    }

    // At saturation 0 the hue of 200 has no effect: each channel takes the lightness, and alpha
    // passes through unchanged.
    EXPECT_TRUE(ColorDebugUtil::HslToRgb(200, 0, 0.3f, 0.25f).Equals(Color(0.3f, 0.3f, 0.3f, 0.25f)));
    EXPECT_TRUE(ColorDebugUtil::HslToRgb(Vector3(0, 1, 0.5f), 1).Equals(Color::red));
    // The ramp's corners sit at the decimals 0.167 and 0.667, so pure blue keeps a trace of green.
    const Color blue = ColorDebugUtil::HslToRgb(240, 1, 0.5f, 1);
    EXPECT_FLOAT_EQ(blue.r, 0.0f);
    // A hue of 240 degrees is 0.666667 of the circle, just short of the corner at 0.667, so green
    // is (0.667 - 0.666667) x 6 = 0.002.
    EXPECT_NEAR(blue.g, 0.002f, 1e-5f);
    EXPECT_FLOAT_EQ(blue.b, 1.0f);
    // The upper level is 0.75 + 0.5 - 0.75 x 0.5 = 0.875 and the lower one 2 x 0.75 - 0.875 =
    // 0.625. Green sits on the upper level, while red and blue lie near ramp corners and need the
    // wider tolerance.
    const Color pale = ColorDebugUtil::HslToRgb(120, 0.5f, 0.75f, 1);
    EXPECT_NEAR(pale.r, 0.625f, 1e-2f);
    EXPECT_NEAR(pale.g, 0.875f, 1e-5f);
    EXPECT_NEAR(pale.b, 0.625f, 1e-2f);

    EXPECT_FLOAT_EQ(ColorDebugUtil::WrapUnit(-0.25f), 0.75f);
    EXPECT_FLOAT_EQ(ColorDebugUtil::WrapUnit(1.25f), 0.25f);
    // Exactly 1 stays 1; taking the fractional part would turn it into 0.
    EXPECT_FLOAT_EQ(ColorDebugUtil::WrapUnit(1.0f), 1.0f);
}

TEST(ColorDebugUtilTest, RandomColorsComeFromThePresentationGenerator) {
    FixedMath::InitRandom(3);
    engine::Random::InitState(11);
    // Drawn in separate statements because C++ does not fix the order in which call arguments are
    // evaluated, and the red, green, blue order is part of what is compared.
    const float r = engine::Random::get_value();
    const float g = engine::Random::get_value();
    const float b = engine::Random::get_value();
    engine::Random::InitState(11);
    EXPECT_TRUE(ColorDebugUtil::RandomColor().Equals(Color(r, g, b, 1)));
    // Simulation draws are counted, so a colour taken from that generator would shift its
    // sequence; both counters must still read zero.
    EXPECT_EQ(FixedMath::get_randomRangeCalls() + FixedMath::get_randomIntCalls(), 0);
}

// One recorded debug line. Its colour is not kept because the hook checks it on arrival.
struct Line {
    Vector3 start;
    Vector3 end;
    float duration;
};

// Replaces the debug line output with a recorder, so a shape can be checked as a list of lines.
// Tests using this fixture must draw in cyan, or the hook's own check fails.
class ColorDebugDrawTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::Debug::SetDrawLineHook(
            [this](const Vector3& start, const Vector3& end, const Color& colour, float duration) {
                EXPECT_TRUE(colour.Equals(Color::cyan));
                lines.push_back({start, end, duration});
            });
    }
    std::vector<Line> lines;
};

// Compares direction too: a line drawn from end to start fails even though it would look the same.
// The label tells which line of a shape was wrong.
void ExpectLine(const Line& line, const Vector3& start, const Vector3& end, const std::string& what) {
    EXPECT_TRUE(line.start == start) << what << " start " << line.start.x << "," << line.start.y << ","
                                     << line.start.z;
    EXPECT_TRUE(line.end == end) << what << " end " << line.end.x << "," << line.end.y << "," << line.end.z;
}

TEST_F(ColorDebugDrawTest, CrossesRaysAndTriangles) {
    // Size 2 is the full length of an arm, so each reaches 1 to either side of the centre, from
    // the positive end to the negative, in the order y, x, z.
    ColorDebugUtil::DrawCross(Vector3(1, 1, 1), 2, Color::cyan, 3, true);
    ASSERT_EQ(lines.size(), 3u);
    ExpectLine(lines[0], Vector3(1, 2, 1), Vector3(1, 0, 1), "y");
    ExpectLine(lines[1], Vector3(2, 1, 1), Vector3(0, 1, 1), "x");
    ExpectLine(lines[2], Vector3(1, 1, 2), Vector3(1, 1, 0), "z");
    EXPECT_EQ(lines[2].duration, 3.0f);

    lines.clear();
    // The direction has length 1 and the ray length is 4, so the cross sits at x = 4. One ray and
    // three arms make four lines, and leaving the duration out gives 0.
    ColorDebugUtil::DrawRayWithCross(Vector3(0, 0, 0), Vector3(1, 0, 0), 4, 2, Color::cyan);
    ASSERT_EQ(lines.size(), 4u);
    ExpectLine(lines[0], Vector3(0, 0, 0), Vector3(4, 0, 0), "ray");
    ExpectLine(lines[1], Vector3(4, 1, 0), Vector3(4, -1, 0), "cross at the end");
    EXPECT_EQ(lines[0].duration, 0.0f);

    lines.clear();
    engine::Ref<engine::GameObject> holder = engine::GameObject::Create("holder");
    holder->get_transform()->set_position(Vector3(10, 0, 0));
    // The corners are local to the holder, whose x of 10 is added to each; the third line closes
    // the outline back to the first corner.
    ColorDebugUtil::DrawTriangleLocal(holder->get_transform(), Vector3(0, 0, 0), Vector3(1, 0, 0),
                                      Vector3(0, 1, 0), Color::cyan);
    ASSERT_EQ(lines.size(), 3u);
    ExpectLine(lines[0], Vector3(10, 0, 0), Vector3(11, 0, 0), "a-b");
    ExpectLine(lines[1], Vector3(11, 0, 0), Vector3(10, 1, 0), "b-c");
    ExpectLine(lines[2], Vector3(10, 1, 0), Vector3(10, 0, 0), "c-a");
}

TEST_F(ColorDebugDrawTest, MeshWireframesDrawEveryTriangleInWorldSpace) {
    engine::Ref<engine::GameObject> holder = engine::GameObject::Create("holder");
    holder->get_transform()->set_position(Vector3(0, 0, 5));
    engine::Ref<engine::Mesh> mesh = engine::NewObject<engine::Mesh>();
    mesh->set_vertices({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 1, 0), Vector3(0, 1, 0)});
    // Two triangles make a square and share its diagonal from vertex 0 to vertex 2. Shared sides
    // are not merged, so six lines are expected, not five.
    mesh->set_triangles({0, 1, 2, 0, 2, 3});
    ColorDebugUtil::DrawMeshWireframe(mesh, holder->get_transform(), Color::cyan);
    ASSERT_EQ(lines.size(), 6u);
    ExpectLine(lines[3], Vector3(0, 0, 5), Vector3(1, 1, 5), "second triangle, first side");
    ExpectLine(lines[5], Vector3(0, 1, 5), Vector3(0, 0, 5), "second triangle, last side");

    // One list leaves a single index over after the first triangle; the other names vertex 9 of a
    // mesh with four. Neither is rejected up front: drawing runs until it reaches the bad
    // triangle, then throws.
    for (const std::vector<int32_t>& bad :
         {std::vector<int32_t>{0, 1, 2, 3}, std::vector<int32_t>{0, 1, 2, 0, 9, 1}}) {
        lines.clear();
        mesh->set_triangles(bad);
        EXPECT_THROW(ColorDebugUtil::DrawMeshWireframe(mesh, holder->get_transform(), Color::cyan),
                     engine::IndexOutOfRangeError);
        EXPECT_EQ(lines.size(), 3u);  // the whole triangle before the bad one
    }
}

TEST_F(ColorDebugDrawTest, PlanesAreSquaresAroundTheNormal) {
    for (const Vector3& normal : {Vector3(0, 2, 0), Vector3(0, 0, 1), Vector3(1, 1, 0)}) {
        lines.clear();
        const Vector3 centre(1, 2, 3);
        ColorDebugUtil::DrawPlane(centre, normal, 1.5f, Color::cyan, 0, false);
        ASSERT_EQ(lines.size(), 7u);
        // The normal's length scales the square and is not normalised away: (0, 2, 0) gives 1.5 x
        // 2 = 3, while (1, 1, 0) gives about 2.12. This is the distance from centre to corner,
        // half a diagonal.
        const float half = 1.5f * normal.get_magnitude();
        // Two diagonals through the centre, four sides, each corner in the plane at the same distance.
        for (int i = 0; i < 6; ++i) {
            for (const Vector3& corner : {lines[i].start, lines[i].end}) {
                EXPECT_NEAR(Vector3::Distance(corner, centre), half, 1e-4f);
                EXPECT_NEAR(Vector3::Dot(corner - centre, normal), 0.0f, 1e-4f);
            }
        }
        // The ends of a diagonal average to the centre, so their sum is twice the centre.
        EXPECT_TRUE(lines[0].start + lines[0].end == centre * 2.0f);
        // A square's side is half its diagonal times the root of 2, so for (0, 2, 0) it is 3 x
        // 1.4142 = 4.2426.
        EXPECT_NEAR(Vector3::Distance(lines[2].start, lines[2].end), half * 1.4142135f, 1e-4f);
        ExpectLine(lines[6], centre, centre + normal * 1.5f, "normal");
    }
}

}  // namespace
}  // namespace game
