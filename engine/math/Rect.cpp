// Rectangle edges and hit tests.
#include "engine/math/Rect.h"

namespace engine {

void Rect::set_xMin(float value) noexcept {
    // The right edge is derived from x, so it is read before x changes. With x = 2 and width = 6,
    // a value of 5 gives width 3, and 10 gives width -2.
    const float xMax = get_xMax();
    x = value;
    width = xMax - x;
}

void Rect::set_yMin(float value) noexcept {
    const float yMax = get_yMax();
    y = value;
    height = yMax - y;
}

bool Rect::Contains(const Vector2& point) const noexcept {
    // With zero or negative width or height no point passes.
    return point.x >= get_xMin() && point.x < get_xMax() && point.y >= get_yMin() && point.y < get_yMax();
}

bool Rect::Overlaps(const Rect& other) const noexcept {
    return other.get_xMax() > get_xMin() && other.get_xMin() < get_xMax() && other.get_yMax() > get_yMin() &&
           other.get_yMin() < get_yMax();
}

}  // namespace engine
