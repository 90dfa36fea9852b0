// ColorDebugUtil: RGB and HSL conversions, random colours and debug shapes drawn as debug lines.
#pragma once

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"
#include "engine/render/Mesh.h"

namespace game {

/// Static, main thread only. The shapes go through `Debug::DrawLine` and `Debug::DrawRay`, so they show
/// only where the debug overlay draws; `duration` is in seconds (0: this frame). The overlay draws over
/// the scene, so `depthTest` is accepted for the callers' sake and changes nothing.
class ColorDebugUtil {
public:
    /// (hue in degrees [0, 360), saturation, lightness) of an RGB colour.
    static engine::Vector3 RgbToHsl(float r, float g, float b);
    /// The RGB colour of hue (degrees), saturation and lightness, with `alpha` passed through.
    static engine::Color HslToRgb(float hue, float saturation, float lightness, float alpha);
    static engine::Color HslToRgb(const engine::Vector3& hsl, float alpha);
    /// t moved into [0, 1] by one unit when it lies below 0 or above 1.
    static float WrapUnit(float t);
    /// One RGB channel of HSL's piecewise ramp between p and q at hue position t.
    static float HueChannel(float t, float p, float q);
    /// An opaque colour from the engine's presentation generator, drawn red, green, blue (never the
    /// simulation's generator).
    static engine::Color RandomColor();

    /// Three lines of length `size` through `position`, along y, x and z.
    static void DrawCross(const engine::Vector3& position, float size, const engine::Color& colour,
                          float duration, bool depthTest);
    /// A square of half-width `size` (times the normal's length) in the plane through `position`, its
    /// diagonals, and the normal scaled by `size`.
    static void DrawPlane(const engine::Vector3& position, const engine::Vector3& normal, float size,
                          const engine::Color& colour, float duration, bool depthTest);
    /// A ray of `length` along `direction` and a cross of `crossSize` at its end, for this frame.
    static void DrawRayWithCross(const engine::Vector3& start, const engine::Vector3& direction, float length,
                                 float crossSize, const engine::Color& colour);
    /// The triangle's three sides, for this frame.
    static void DrawTriangle(const engine::Vector3& a, const engine::Vector3& b, const engine::Vector3& c,
                             const engine::Color& colour);
    /// The same with the corners in `t`'s local space; a missing `t` raises `NullReferenceError`.
    static void DrawTriangleLocal(engine::Ref<engine::Transform> t, const engine::Vector3& a,
                                  const engine::Vector3& b, const engine::Vector3& c,
                                  const engine::Color& colour);
    /// Every triangle of `mesh` placed by `t`, for this frame. A missing mesh or transform raises
    /// `NullReferenceError`; an index past the vertices, or a last triangle cut short,
    /// `IndexOutOfRangeError` after the triangles before it were drawn.
    static void DrawMeshWireframe(engine::Ref<engine::Mesh> mesh, engine::Ref<engine::Transform> t,
                                  const engine::Color& colour);
};

}  // namespace game
