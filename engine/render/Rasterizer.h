// Rasterizer: triangles in clip space and full-target passes drawn pixel by pixel into a surface.
#pragma once

#include <span>

#include "engine/math/Color.h"
#include "engine/math/Color32.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/ShaderDef.h"

namespace engine {

/// One vertex after the vertex stage: clip-space position and the attributes to interpolate.
struct RasterVertex {
    Vector4 clip;
    Vector2 uv;
    Color color = Color::white;
    Vector3 world;
};

/// Single-threaded and pure float arithmetic, so the same input gives the same pixels on every build.
/// Homogeneous clipping against the view volume, the top-left fill rule at pixel centres,
/// perspective-correct attributes, depth test (less or equal) and write when the pass asks and the
/// target has depth, the pass's cull and blend.
class Rasterizer {
public:
    /// Draws one triangle; `invertCulling` swaps which faces `CullMode::Back` and `Front` drop.
    static void DrawTriangle(RenderSurface& target, const RasterVertex& a, const RasterVertex& b,
                             const RasterVertex& c, const ShaderPass& pass, const MaterialView& material,
                             const RenderContext& context, bool invertCulling);
    /// Runs the pass once per target pixel with uv = pixel centre / target size (a blit).
    static void DrawFullTarget(RenderSurface& target, const ShaderPass& pass, const MaterialView& material,
                               const RenderContext& context);
    /// `m` applied to the point (x, y, z, 1), without the divide.
    static Vector4 ToClip(const Matrix4x4& m, const Vector3& point) noexcept;
    /// `m` applied to `v`.
    static Vector4 Multiply(const Matrix4x4& m, const Vector4& v) noexcept;
    /// `source` over `destination` by `mode`, quantised to 8 bits.
    static Color32 Blend(BlendMode mode, const Color& source, Color32 destination) noexcept;
};

}  // namespace engine
