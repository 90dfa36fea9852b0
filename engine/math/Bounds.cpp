// Box tests and growth.
#include "engine/math/Bounds.h"

#include "engine/math/Mathf.h"

namespace engine {

// Answers box queries by deriving both corners from the stored centre and half-size, then
// comparing axis by axis. Growing to hold a point merges corners and converts back through
// SetMinMax: corners 1 and 5 on an axis become half-size 2 and centre 3.
void Bounds::SetMinMax(const Vector3& min, const Vector3& max) noexcept {
    extents = (max - min) * 0.5f;
    center = min + extents;
}

bool Bounds::Contains(const Vector3& point) const noexcept {
    const Vector3 min = get_min();
    const Vector3 max = get_max();
    // A negative extent puts min above max on that axis, and then no point passes.
    return point.x >= min.x && point.x <= max.x && point.y >= min.y && point.y <= max.y && point.z >= min.z &&
           point.z <= max.z;
}

bool Bounds::Intersects(const Bounds& other) const noexcept {
    const Vector3 min = get_min();
    const Vector3 max = get_max();
    const Vector3 otherMin = other.get_min();
    const Vector3 otherMax = other.get_max();
    return min.x <= otherMax.x && max.x >= otherMin.x && min.y <= otherMax.y && max.y >= otherMin.y &&
           min.z <= otherMax.z && max.z >= otherMin.z;
}

Vector3 Bounds::ClosestPoint(const Vector3& point) const noexcept {
    const Vector3 min = get_min();
    const Vector3 max = get_max();
    return {Mathf::Clamp(point.x, min.x, max.x), Mathf::Clamp(point.y, min.y, max.y),
            Mathf::Clamp(point.z, min.z, max.z)};
}

void Bounds::Encapsulate(const Vector3& point) noexcept {
    SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point));
}

void Bounds::Encapsulate(const Bounds& other) noexcept {
    // Two opposite corners are enough, because each axis is merged separately.
    Encapsulate(other.center - other.extents);
    Encapsulate(other.center + other.extents);
}

void Bounds::Expand(float amount) noexcept {
    // An amount of 2 adds 1 to the half-size, so the full edge grows by 2.
    const float half = amount * 0.5f;
    extents += Vector3(half, half, half);
}

void Bounds::Expand(const Vector3& amount) noexcept {
    extents += amount * 0.5f;
}

}  // namespace engine
