// HSL conversions with the system's decimal constants, and the debug shapes.
#include "game/core/ColorDebugUtil.h"

#include <vector>

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Random.h"
#include "engine/system/Debug.h"

namespace game {

using engine::Color;
using engine::Vector3;

// Converts colours between RGB and HSL and draws debug shapes as lines. Both directions take hue
// in degrees and the other parts as fractions; the way back to RGB reads each channel from one
// shared ramp, at positions a third of a turn apart. The larger shapes build on the smaller: a
// mesh becomes local triangles, then world triangles, and a ray ends in a cross. The class keeps
// no state of its own.
Vector3 ColorDebugUtil::RgbToHsl(float r, float g, float b) {
    const float max = engine::Mathf::Max(r, engine::Mathf::Max(g, b));
    const float min = engine::Mathf::Min(r, engine::Mathf::Min(g, b));
    const float delta = max - min;
    const float lightness = (max + min) * 0.5f;

    float hue = 0.0f;
    // Equal channels make a grey, which has no hue; skipping it also avoids dividing by a zero
    // delta.
    if (max != min) {
        if (r >= g && r >= b) {
            hue = 60.0f * (g - b) / delta;
            // Hues between magenta and red come out negative and move up a full turn: (1, 0, 0.5)
            // gives -30, then 330.
            if (g < b) {
                hue += 360.0f;
            }
        } else if (g >= r && g >= b) {
            hue = 60.0f * (b - r) / delta + 120.0f;
        } else {
            hue = 60.0f * (r - g) / delta + 240.0f;
        }
    }

    float saturation = 0.0f;
    if (max != min && lightness != 0.0f) {
        // The divisor is the largest delta possible at this lightness, so full saturation is 1 in
        // either half: (0.5, 0, 0) has lightness 0.25 and (1, 0.5, 0.5) has 0.75, and both give 1.
        if (lightness > 0.0f && lightness <= 0.5f) {
            saturation = delta * 0.5f / lightness;
        } else if (lightness > 0.5f) {
            saturation = delta / (2.0f - 2.0f * lightness);
        }
    }
    return {hue, saturation, lightness};
}

Color ColorDebugUtil::HslToRgb(float hue, float saturation, float lightness, float alpha) {
    if (saturation == 0.0f) {
        return {lightness, lightness, lightness, alpha};
    }
    const float h = hue / 360.0f;
    // q is the highest channel value and p the lowest, placed evenly around the lightness.
    // Saturation 1 at lightness 0.5 gives q = 1 and p = 0.
    const float q =
        lightness < 0.5f ? (1.0f + saturation) * lightness : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    // Red reads the ramp a third of a turn ahead of the hue and blue a third behind. The thirds
    // are rounded, so hue 120 at full saturation and lightness 0.5 gives about (0.004, 1, 0.002),
    // and a round trip is close rather than exact.
    return {HueChannel(WrapUnit(h + 0.333f), p, q), HueChannel(WrapUnit(h), p, q),
            HueChannel(WrapUnit(h - 0.333f), p, q), alpha};
}

Color ColorDebugUtil::HslToRgb(const Vector3& hsl, float alpha) {
    return HslToRgb(hsl.x, hsl.y, hsl.z, alpha);
}

float ColorDebugUtil::WrapUnit(float t) {
    // Only one turn is corrected: -0.1 becomes 0.9, but 2.5 becomes 1.5. Hues from about -240 to
    // 600 degrees therefore stay in range for all three channels.
    if (t < 0.0f) {
        return t + 1.0f;
    }
    if (t > 1.0f) {
        return t - 1.0f;
    }
    return t;
}

float ColorDebugUtil::HueChannel(float t, float p, float q) {
    // The tests must stay in ascending order, as each relies on the earlier ones having failed.
    // The ramp climbs from p to q, holds q, falls back and stays at p; with p = 0 and q = 1, t =
    // 0.6 gives about 0.4.
    if (t < 0.167f) {
        return p + (q - p) * 6.0f * t;
    }
    if (t < 0.5f) {
        return q;
    }
    if (t < 0.667f) {
        return p + (q - p) * 6.0f * (0.667f - t);
    }
    return p;
}

Color ColorDebugUtil::RandomColor() {
    const float r = engine::Random::get_value();
    const float g = engine::Random::get_value();
    const float b = engine::Random::get_value();
    return {r, g, b, 1.0f};
}

void ColorDebugUtil::DrawCross(const Vector3& position, float size, const Color& colour, float duration,
                               bool depthTest) {
    (void)depthTest;
    const float half = size / 2.0f;
    for (const Vector3& axis : {Vector3::up, Vector3::right, Vector3::forward}) {
        engine::Debug::DrawLine(position + axis * half, position - axis * half, colour, duration);
    }
}

void ColorDebugUtil::DrawPlane(const Vector3& position, const Vector3& normal, float size,
                               const Color& colour, float duration, bool depthTest) {
    (void)depthTest;
    // A normal along forward has a zero cross product with it, which gives no direction, so up
    // replaces it there.
    Vector3 side = normal.get_normalized() != Vector3::forward ? Vector3::Cross(normal, Vector3::forward)
                                                               : Vector3::Cross(normal, Vector3::up);
    // Normalising removes the effect of the angle between the crossed vectors, then the normal's
    // length is put back. A normal of length 2 with size 3 puts each corner 6 from the centre.
    side = side.get_normalized() * normal.get_magnitude();
    const Vector3 corner0 = position + side * size;
    const Vector3 corner2 = position - side * size;
    // A quarter turn about the normal stays in the plane, so corners 0 to 3 follow each other
    // around the square and 0-2 and 1-3 are its diagonals.
    const Vector3 side2 = engine::Quaternion::AngleAxis(90.0f, normal) * side;
    const Vector3 corner1 = position + side2 * size;
    const Vector3 corner3 = position - side2 * size;

    engine::Debug::DrawLine(corner0, corner2, colour, duration);
    engine::Debug::DrawLine(corner1, corner3, colour, duration);
    engine::Debug::DrawLine(corner0, corner1, colour, duration);
    engine::Debug::DrawLine(corner1, corner2, colour, duration);
    engine::Debug::DrawLine(corner2, corner3, colour, duration);
    engine::Debug::DrawLine(corner3, corner0, colour, duration);
    engine::Debug::DrawRay(position, normal * size, colour, duration);
}

void ColorDebugUtil::DrawRayWithCross(const Vector3& start, const Vector3& direction, float length,
                                      float crossSize, const Color& colour) {
    // The direction is not normalised, so its own length multiplies `length`.
    const Vector3 ray = direction * length;
    engine::Debug::DrawRay(start, ray, colour, 0.0f);
    DrawCross(start + ray, crossSize, colour, 0.0f, false);
}

void ColorDebugUtil::DrawTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Color& colour) {
    engine::Debug::DrawLine(a, b, colour);
    engine::Debug::DrawLine(b, c, colour);
    engine::Debug::DrawLine(c, a, colour);
}

void ColorDebugUtil::DrawTriangleLocal(engine::Ref<engine::Transform> t, const Vector3& a, const Vector3& b,
                                       const Vector3& c, const Color& colour) {
    DrawTriangle(t->TransformPoint(a), t->TransformPoint(b), t->TransformPoint(c), colour);
}

void ColorDebugUtil::DrawMeshWireframe(engine::Ref<engine::Mesh> mesh, engine::Ref<engine::Transform> t,
                                       const Color& colour) {
    // Copies: a drawing hook may change the mesh while its lines are drawn.
    const std::vector<Vector3> vertices = mesh->get_vertices();
    const std::vector<int32_t> triangles = mesh->get_triangles();
    const auto vertex = [&](size_t at) -> const Vector3& {
        // The position in the list is checked first, then the vertex index stored there, before
        // either is used to read. With 7 indices, two triangles are drawn and the third raises.
        engine::CheckIndex(static_cast<long long>(at), static_cast<long long>(triangles.size()));
        const int32_t index = triangles[at];
        engine::CheckIndex(index, static_cast<long long>(vertices.size()));
        return vertices[static_cast<size_t>(index)];
    };
    for (size_t i = 0; i < triangles.size(); i += 3) {
        DrawTriangleLocal(t, vertex(i), vertex(i + 1), vertex(i + 2), colour);
    }
}

}  // namespace game
