// Debug lines: kept, drawn, expired.
#include "engine/render/DebugOverlay.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderSurface.h"
#include "engine/runtime/Time.h"
#include "engine/system/Debug.h"

namespace engine {
namespace {

// Keeps debug lines in a static list, draws them pixel by pixel over a camera's view and drops
// them once their time is up. Install routes the Debug line hook to AddLine, which keeps a line
// only while the overlay is enabled. Draw marks the lines it has seen, and EndFrame removes those
// that are both marked and expired, so a line of zero duration still waits for one Draw.
struct DebugLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float until = 0.0f;
    bool drawn = false;
};

struct OverlayStatics {
    bool enabled = false;
    std::vector<DebugLine> lines;
};

OverlayStatics& Statics() {
    static OverlayStatics statics;
    // Initialised once, on first use, so Reset is registered as soon as there is any state to
    // reset.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.debugoverlay", [] { DebugOverlay::Reset(); });
        return true;
    }();
    (void)registered;
    return statics;
}

// Gives pixels as floats: in a target 200 wide, clip x = 1 with w = 2 becomes 0.5, then 0.75, then
// 150.
bool ToPixel(const Matrix4x4& viewProjection, const Vector3& point, const RenderSurface& target, float& x,
             float& y) {
    const Vector4 clip = Rasterizer::ToClip(viewProjection, point);
    // Negated so that a NaN w fails too; w near or below zero means a point beside or behind the
    // camera, where the division is useless.
    if (!(clip.w > 1e-6f)) {
        return false;
    }
    x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(target.get_width());
    y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(target.get_height());
    return std::isfinite(x) && std::isfinite(y);
}

}  // namespace

bool DebugOverlay::get_enabled() noexcept {
    return Statics().enabled;
}

void DebugOverlay::set_enabled(bool value) noexcept {
    Statics().enabled = value;
    if (!value) {
        Statics().lines.clear();
    }
}

void DebugOverlay::Install() {
    Debug::SetDrawLineHook([](const Vector3& start, const Vector3& end, const Color& color, float duration) {
        AddLine(start, end, color, duration);
    });
}

void DebugOverlay::AddLine(const Vector3& start, const Vector3& end, const Color& color, float duration) {
    OverlayStatics& statics = Statics();
    if (!statics.enabled) {
        return;
    }
    statics.lines.push_back(
        DebugLine{start, end, color, Time::get_time() + Mathf::Max(duration, 0.0f), false});
}

int32_t DebugOverlay::get_lineCount() noexcept {
    return static_cast<int32_t>(Statics().lines.size());
}

void DebugOverlay::Draw(RenderSurface& target, const Matrix4x4& viewProjection) {
    for (DebugLine& line : Statics().lines) {
        // Marked before projecting, so a line outside the view can expire as well.
        line.drawn = true;
        float x0 = 0.0f;
        float y0 = 0.0f;
        float x1 = 0.0f;
        float y1 = 0.0f;
        // A line with one unusable end is skipped whole, not clipped.
        if (!ToPixel(viewProjection, line.start, target, x0, y0) ||
            !ToPixel(viewProjection, line.end, target, x1, y1)) {
            continue;
        }
        // One step per pixel along the longer axis leaves no gaps: (0, 0) to (8, 3) takes 8 steps.
        const float steps = Mathf::Max(Mathf::Abs(x1 - x0), Mathf::Abs(y1 - y0));
        // Long off-screen lines are cut to a bounded number of steps.
        const int32_t count =
            Mathf::Min(Mathf::CeilToInt(steps), 4 * (target.get_width() + target.get_height()));
        for (int32_t i = 0; i <= count; ++i) {
            // Both ends on one point give count 0; the test avoids 0 / 0 and the loop still draws
            // that pixel.
            const float t = count == 0 ? 0.0f : static_cast<float>(i) / static_cast<float>(count);
            const int32_t px = Mathf::FloorToInt(x0 + (x1 - x0) * t);
            const int32_t py = Mathf::FloorToInt(y0 + (y1 - y0) * t);
            if (px >= 0 && py >= 0 && px < target.get_width() && py < target.get_height()) {
                target.SetPixel(px, py,
                                Rasterizer::Blend(BlendMode::Alpha, line.color, target.GetPixel(px, py)));
            }
        }
    }
}

void DebugOverlay::EndFrame() {
    const float now = Time::get_time();
    std::erase_if(Statics().lines, [now](const DebugLine& line) { return line.drawn && now >= line.until; });
}

void DebugOverlay::Reset() {
    OverlayStatics& statics = Statics();
    statics.enabled = false;
    statics.lines.clear();
}

}  // namespace engine
