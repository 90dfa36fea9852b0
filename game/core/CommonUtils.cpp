// CommonUtils: rounding and the segment tests.
#include "game/core/CommonUtils.h"

#include <cmath>

#include "engine/math/Bounds.h"
#include "engine/physics/Collider2D.h"

namespace game {

// Rounds floats and tests segments without keeping any state. `SegmentHitsBounds` runs
// `SegmentsIntersect` against the four sides of a collider's box, and that test reads the signs of
// `Cross2D` to see which side of a line each endpoint lies on.
float CommonUtils::Round2Decimals(float v) noexcept {
    if (std::isinf(v)) {
        return v;
    }
    const double x = v;
    const double w = 100.0 * x;
    // 0.126 gives w = 12.6 and ceil(12.1) = 13, so 0.13. NaN fails the comparison and comes out of
    // floor still NaN.
    const double q = x >= 0.0 ? std::ceil(w - 0.5) : std::floor(w + 0.5);
    return static_cast<float>(q / 100.0);
}

float CommonUtils::Cross2D(const engine::Vector2& u, const engine::Vector2& v) noexcept {
    const float first = u.x * v.y;
    const float second = u.y * v.x;
    return first - second;
}

bool CommonUtils::SegmentsIntersect(const engine::Vector2& a, const engine::Vector2& b,
                                    const engine::Vector2& e, const engine::Vector2& g) noexcept {
    const float sideA = Cross2D(e - a, g - a);
    const float sideB = Cross2D(e - b, g - b);
    // Strictly greater, because a zero means an endpoint lies on the other segment's line, and a
    // touch must pass.
    if (sideA * sideB > 0.0f) {
        return false;
    }
    const float sideE = Cross2D(a - e, b - e);
    const float sideG = Cross2D(a - g, b - g);
    return sideE * sideG <= 0.0f;
}

bool CommonUtils::SegmentHitsBounds(const engine::Ref<engine::Collider2D>& collider, const engine::Vector2& a,
                                    const engine::Vector2& b) {
    const engine::Bounds bounds = collider->get_bounds();
    const engine::Vector3 min = bounds.get_min();
    const engine::Vector3 max = bounds.get_max();
    const engine::Vector2 edges[4][2] = {
        {{min.x, min.y}, {min.x, max.y}},
        {{max.x, min.y}, {max.x, max.y}},
        {{min.x, max.y}, {max.x, max.y}},
        {{min.x, min.y}, {max.x, min.y}},
    };
    for (const auto& edge : edges) {
        if (SegmentsIntersect(a, b, edge[0], edge[1])) {
            return true;
        }
    }
    // A segment wholly inside crosses no side, so both ends are tested here. The box's own centre
    // z leaves only x and y to decide.
    const float z = bounds.get_center().z;
    return bounds.Contains({a.x, a.y, z}) && bounds.Contains({b.x, b.y, z});
}

}  // namespace game
