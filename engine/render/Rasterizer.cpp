// Clipping, scan conversion, depth and blending.
#include "engine/render/Rasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/MaterialView.h"

namespace engine {
namespace {

// Draws triangles in software. `DrawTriangle` clips in clip space, projects the remaining polygon
// to pixels, culls by its winding and hands a fan of triangles to `FillTriangle`, which tests
// coverage and depth at each pixel centre. Covered pixels go through `ShadePixel`, which runs the
// pass's fragment function and blends the result into the target. `DrawFullTarget` skips the
// geometry and shades each pixel directly. Clipping has to come before projection, because the
// divide by w needs a positive w.
constexpr size_t kMaxClipped = 12;
// The smallest w that clipping keeps, so that 1/w stays finite.
constexpr float kMinW = 1e-6f;

// A convex polygon gains at most one vertex per plane, so a triangle cut by seven planes has at
// most 10 and fits in the 12 places.
struct ClipPolygon {
    std::array<RasterVertex, kMaxClipped> v;
    size_t count = 0;
};

// Attributes are still linear in clip space, before the divide by w, so a plain blend by one `t`
// is exact for all of them.
RasterVertex Lerp(const RasterVertex& a, const RasterVertex& b, float t) {
    RasterVertex r;
    r.clip = Vector4(a.clip.x + (b.clip.x - a.clip.x) * t, a.clip.y + (b.clip.y - a.clip.y) * t,
                     a.clip.z + (b.clip.z - a.clip.z) * t, a.clip.w + (b.clip.w - a.clip.w) * t);
    r.uv = Vector2(a.uv.x + (b.uv.x - a.uv.x) * t, a.uv.y + (b.uv.y - a.uv.y) * t);
    r.color = Color::LerpUnclamped(a.color, b.color, t);
    r.world = Vector3(a.world.x + (b.world.x - a.world.x) * t, a.world.y + (b.world.y - a.world.y) * t,
                      a.world.z + (b.world.z - a.world.z) * t);
    return r;
}

// Signed distance to one of the seven planes (the six of the view volume and w > 0).
float PlaneDistance(const Vector4& p, int plane) {
    switch (plane) {
        case 0:
            return p.w + p.x;
        case 1:
            return p.w - p.x;
        case 2:
            return p.w + p.y;
        case 3:
            return p.w - p.y;
        case 4:
            return p.w + p.z;
        case 5:
            return p.w - p.z;
        default:
            return p.w - kMinW;
    }
}

// Walks the edges in order, keeping each inside vertex and adding a crossing point where an edge
// changes side. The order is preserved, and a polygon wholly outside comes out empty.
void ClipAgainst(ClipPolygon& polygon, int plane) {
    ClipPolygon out;
    for (size_t i = 0; i < polygon.count; ++i) {
        const RasterVertex& a = polygon.v[i];
        const RasterVertex& b = polygon.v[(i + 1) % polygon.count];
        const float da = PlaneDistance(a.clip, plane);
        const float db = PlaneDistance(b.clip, plane);
        if (da >= 0.0f && out.count < kMaxClipped) {
            out.v[out.count++] = a;
        }
        if ((da >= 0.0f) != (db >= 0.0f) && out.count < kMaxClipped) {
            // The distances have opposite signs here, so the divisor is not zero: da = 1 and db =
            // -3 give t = 0.25, a quarter of the way from `a` to `b`.
            out.v[out.count++] = Lerp(a, b, da / (da - db));
        }
    }
    polygon = out;
}

// A vertex in target pixels (from the bottom left) with 1/w and the attributes over w.
struct ScreenVertex {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float invW = 0.0f;
    RasterVertex attributes;
};

// Divides by w and maps -1..1 to pixels and to depth 0..1: x = 0 on a target 200 wide lands at
// 100. The attributes are copied undivided; `FillTriangle` applies the 1/w weights.
ScreenVertex ToScreen(const RasterVertex& v, int32_t width, int32_t height) {
    ScreenVertex s;
    s.invW = 1.0f / v.clip.w;
    const float nx = v.clip.x * s.invW;
    const float ny = v.clip.y * s.invW;
    const float nz = v.clip.z * s.invW;
    s.x = (nx * 0.5f + 0.5f) * static_cast<float>(width);
    s.y = (ny * 0.5f + 0.5f) * static_cast<float>(height);
    s.z = nz * 0.5f + 0.5f;
    s.attributes = v;
    return s;
}

// Evaluated from the edge's lower end whichever way it is walked, so the two triangles sharing an edge get
// exactly opposite values and the fill rule gives each pixel on it to exactly one of them.
float EdgeFunction(const ScreenVertex& a, const ScreenVertex& b, float px, float py) {
    const bool swap = b.x < a.x || (b.x == a.x && b.y < a.y);
    const ScreenVertex& p = swap ? b : a;
    const ScreenVertex& q = swap ? a : b;
    const float e = (q.x - p.x) * (py - p.y) - (q.y - p.y) * (px - p.x);
    return swap ? -e : e;
}

// Counter-clockwise edges (y up): left edges run down, top edges run left along a row.
bool IsTopLeft(const ScreenVertex& a, const ScreenVertex& b) {
    const float dy = b.y - a.y;
    const float dx = b.x - a.x;
    return dy < 0.0f || (dy == 0.0f && dx < 0.0f);
}

bool Covers(float e, bool topLeft) {
    return e > 0.0f || (e == 0.0f && topLeft);
}

// The fragment function runs before the destination is read, and the blend mode alone decides how
// much of the old pixel remains.
void ShadePixel(RenderSurface& target, int32_t x, int32_t y, const Fragment& fragment, const ShaderPass& pass,
                const MaterialView& material, const RenderContext& context) {
    const Color source = pass.fragment(fragment, material, context);
    target.SetPixel(x, y, Rasterizer::Blend(pass.blend, source, target.GetPixel(x, y)));
}

void FillTriangle(RenderSurface& target, ScreenVertex v0, ScreenVertex v1, ScreenVertex v2,
                  const ShaderPass& pass, const MaterialView& material, const RenderContext& context) {
    // Twice the signed area, positive when counter-clockwise. Clockwise triangles have two
    // vertices swapped, so the coverage tests and the fill rule need to handle one winding only.
    float area = EdgeFunction(v0, v1, v2.x, v2.y);
    if (area < 0.0f) {
        std::swap(v1, v2);
        area = -area;
    }
    const float minX = std::min({v0.x, v1.x, v2.x});
    const float maxX = std::max({v0.x, v1.x, v2.x});
    const float minY = std::min({v0.y, v1.y, v2.y});
    const float maxY = std::max({v0.y, v1.y, v2.y});
    const int32_t x0 = std::max({0, Mathf::FloorToInt(minX), context.clipMinX});
    // The context's maximum is exclusive, hence the -1. INT32_MIN is passed through, because
    // subtracting from it would overflow.
    const int32_t x1 = std::min({target.get_width() - 1, Mathf::CeilToInt(maxX),
                                 context.clipMaxX == INT32_MIN ? INT32_MIN : context.clipMaxX - 1});
    const int32_t y0 = std::max({0, Mathf::FloorToInt(minY), context.clipMinY});
    const int32_t y1 = std::min({target.get_height() - 1, Mathf::CeilToInt(maxY),
                                 context.clipMaxY == INT32_MIN ? INT32_MIN : context.clipMaxY - 1});
    const bool tl0 = IsTopLeft(v1, v2);
    const bool tl1 = IsTopLeft(v2, v0);
    const bool tl2 = IsTopLeft(v0, v1);
    const bool useDepth = pass.depthTest && target.get_hasDepth();
    const bool writeDepth = pass.depthWrite && target.get_hasDepth();
    for (int32_t y = y0; y <= y1; ++y) {
        // Coverage is sampled at the pixel's centre, so pixel 0 is tested at 0.5.
        const float py = static_cast<float>(y) + 0.5f;
        for (int32_t x = x0; x <= x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float e0 = EdgeFunction(v1, v2, px, py);
            const float e1 = EdgeFunction(v2, v0, px, py);
            const float e2 = EdgeFunction(v0, v1, px, py);
            if (!Covers(e0, tl0) || !Covers(e1, tl1) || !Covers(e2, tl2)) {
                continue;
            }
            // Each edge value over the area is the weight of the vertex opposite that edge, and
            // the three add up to 1.
            const float l0 = e0 / area;
            const float l1 = e1 / area;
            const float l2 = e2 / area;
            // Depth after the divide is linear on screen, so it takes the plain weights, unlike
            // the attributes below.
            const float z = l0 * v0.z + l1 * v1.z + l2 * v2.z;
            // Equal depth passes, so a later draw at the same depth covers an earlier one.
            if (useDepth && z > target.GetDepth(x, y)) {
                continue;
            }
            // Weighting by 1/w corrects for perspective: halfway between vertices with w = 1 and w
            // = 3 the weights are 0.5 and 0.167, which become 0.75 and 0.25 once divided by their
            // sum.
            const float w0 = l0 * v0.invW;
            const float w1 = l1 * v1.invW;
            const float w2 = l2 * v2.invW;
            const float sum = w0 + w1 + w2;
            const float p0 = w0 / sum;
            const float p1 = w1 / sum;
            const float p2 = w2 / sum;
            const RasterVertex& a = v0.attributes;
            const RasterVertex& b = v1.attributes;
            const RasterVertex& c = v2.attributes;
            Fragment fragment;
            fragment.uv =
                Vector2(a.uv.x * p0 + b.uv.x * p1 + c.uv.x * p2, a.uv.y * p0 + b.uv.y * p1 + c.uv.y * p2);
            fragment.color = Color(a.color.r * p0 + b.color.r * p1 + c.color.r * p2,
                                   a.color.g * p0 + b.color.g * p1 + c.color.g * p2,
                                   a.color.b * p0 + b.color.b * p1 + c.color.b * p2,
                                   a.color.a * p0 + b.color.a * p1 + c.color.a * p2);
            fragment.worldPosition = Vector3(a.world.x * p0 + b.world.x * p1 + c.world.x * p2,
                                             a.world.y * p0 + b.world.y * p1 + c.world.y * p2,
                                             a.world.z * p0 + b.world.z * p1 + c.world.z * p2);
            fragment.screenPosition = Vector2(px, py);
            ShadePixel(target, x, y, fragment, pass, material, context);
            // Depth is written for each shaded pixel whatever its alpha, and also when the pass
            // writes depth without testing it.
            if (writeDepth) {
                target.SetDepth(x, y, z);
            }
        }
    }
}

}  // namespace

void Rasterizer::DrawTriangle(RenderSurface& target, const RasterVertex& a, const RasterVertex& b,
                              const RasterVertex& c, const ShaderPass& pass, const MaterialView& material,
                              const RenderContext& context, bool invertCulling) {
    if (target.get_isEmpty() || !pass.fragment) {
        return;
    }
    ClipPolygon polygon;
    polygon.v[0] = a;
    polygon.v[1] = b;
    polygon.v[2] = c;
    polygon.count = 3;
    // Each plane works on the output of the one before, and the loop ends early once fewer than
    // three vertices are left.
    for (int plane = 0; plane < 7 && polygon.count >= 3; ++plane) {
        ClipAgainst(polygon, plane);
    }
    if (polygon.count < 3) {
        return;
    }
    std::array<ScreenVertex, kMaxClipped> screen;
    for (size_t i = 0; i < polygon.count; ++i) {
        screen[i] = ToScreen(polygon.v[i], target.get_width(), target.get_height());
    }
    // Facing from the whole polygon: clipping keeps the winding.
    float signedArea = 0.0f;
    // Sums the fan around vertex 0, so a sliver in one part of the polygon does not decide the
    // facing.
    for (size_t i = 1; i + 1 < polygon.count; ++i) {
        signedArea += EdgeFunction(screen[0], screen[i], screen[i + 1].x, screen[i + 1].y);
    }
    // A zero area has no facing and covers nothing; infinite or NaN coordinates stop here, before
    // they reach the pixel loops.
    if (signedArea == 0.0f || !std::isfinite(signedArea)) {
        return;
    }
    const bool front = signedArea < 0.0f;  // clockwise on screen
    CullMode cull = pass.cull;
    // Swaps the culled side for callers whose winding is reversed; `Off` has no side to swap.
    if (invertCulling && cull != CullMode::Off) {
        cull = cull == CullMode::Back ? CullMode::Front : CullMode::Back;
    }
    if ((cull == CullMode::Back && !front) || (cull == CullMode::Front && front)) {
        return;
    }
    for (size_t i = 1; i + 1 < polygon.count; ++i) {
        FillTriangle(target, screen[0], screen[i], screen[i + 1], pass, material, context);
    }
}

// Neither depth nor the context's clip rectangle is consulted, so every pixel of the target is
// shaded. Vertex colour and world position keep the fragment's defaults.
void Rasterizer::DrawFullTarget(RenderSurface& target, const ShaderPass& pass, const MaterialView& material,
                                const RenderContext& context) {
    if (target.get_isEmpty() || !pass.fragment) {
        return;
    }
    const float width = static_cast<float>(target.get_width());
    const float height = static_cast<float>(target.get_height());
    for (int32_t y = 0; y < target.get_height(); ++y) {
        for (int32_t x = 0; x < target.get_width(); ++x) {
            Fragment fragment;
            fragment.screenPosition = Vector2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            // The uv is taken at pixel centres: on a target 4 wide it runs from 0.125 to 0.875 and
            // never reaches 0 or 1.
            fragment.uv = Vector2(fragment.screenPosition.x / width, fragment.screenPosition.y / height);
            ShadePixel(target, x, y, fragment, pass, material, context);
        }
    }
}

// A w of 1 makes the matrix's fourth column, its translation, apply to the point.
Vector4 Rasterizer::ToClip(const Matrix4x4& m, const Vector3& point) noexcept {
    return Multiply(m, Vector4(point.x, point.y, point.z, 1.0f));
}

Vector4 Rasterizer::Multiply(const Matrix4x4& m, const Vector4& v) noexcept {
    return Vector4(m.m00 * v.x + m.m01 * v.y + m.m02 * v.z + m.m03 * v.w,
                   m.m10 * v.x + m.m11 * v.y + m.m12 * v.z + m.m13 * v.w,
                   m.m20 * v.x + m.m21 * v.y + m.m22 * v.z + m.m23 * v.w,
                   m.m30 * v.x + m.m31 * v.y + m.m32 * v.z + m.m33 * v.w);
}

// The destination is widened to float for the arithmetic and the result is packed once at the end.
Color32 Rasterizer::Blend(BlendMode mode, const Color& source, Color32 destination) noexcept {
    const Color dst = static_cast<Color>(destination);
    Color out;
    switch (mode) {
        case BlendMode::Opaque:
            out = source;
            break;
        // Source alpha weighs both colours: red 1 at alpha 0.25 over red 0.5 gives 0.25 + 0.375 =
        // 0.625.
        case BlendMode::Alpha: {
            const float inverse = 1.0f - source.a;
            out = Color(source.r * source.a + dst.r * inverse, source.g * source.a + dst.g * inverse,
                        source.b * source.a + dst.b * inverse, source.a + dst.a * inverse);
            break;
        }
        // The source colour is added unscaled, as it is expected to carry its alpha already.
        case BlendMode::Premultiplied: {
            const float inverse = 1.0f - source.a;
            out = Color(source.r + dst.r * inverse, source.g + dst.g * inverse, source.b + dst.b * inverse,
                        source.a + dst.a * inverse);
            break;
        }
        // Alpha scales what is added, and the destination's own alpha is kept.
        case BlendMode::Additive:
            out = Color(source.r * source.a + dst.r, source.g * source.a + dst.g, source.b * source.a + dst.b,
                        dst.a);
            break;
        // The source's alpha plays no part; white leaves the destination unchanged and black makes
        // its colour black.
        case BlendMode::Multiply:
            out = Color(source.r * dst.r, source.g * dst.g, source.b * dst.b, dst.a);
            break;
    }
    return Color32(out);
}

}  // namespace engine
