// Collider2D: query registration through the lifecycle, shared outline helpers, point tests.
#include "engine/physics/Collider2D.h"

#include <algorithm>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Vector3.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

struct LiveList {
    // Ordered by instance id, so every scan meets colliders in creation order.
    std::vector<Ref<Collider2D>> colliders;
    std::vector<int32_t> instanceIds;
};

LiveList& TheLiveList() {
    static LiveList list;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.physics.colliders", [] { TheLiveList() = LiveList(); });
        return true;
    }();
    (void)registered;
    return list;
}

}  // namespace

void Collider2D::Reflect(Reflector<Collider2D>& v) {
    v.field("isTrigger", &Collider2D::isTrigger_).field("offset", &Collider2D::offset_);
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    if (!get_isLive()) {
        return false;
    }
    return GetWorldShape().Contains(Point2D{point.x, point.y});
}

Shape2D Collider2D::GetWorldShape() const {
    return BuildShape(get_transform()->get_localToWorldMatrix());
}

void Collider2D::OnEnable() {
    LiveList& list = TheLiveList();
    const int32_t id = GetInstanceID();
    const auto at = std::lower_bound(list.instanceIds.begin(), list.instanceIds.end(), id);
    const auto index = at - list.instanceIds.begin();
    if (at != list.instanceIds.end() && *at == id) {
        // A dead entry with this id is left from before the object table was reset.
        list.colliders[static_cast<size_t>(index)] = Ref<Collider2D>(this);
        return;
    }
    list.instanceIds.insert(at, id);
    list.colliders.insert(list.colliders.begin() + index, Ref<Collider2D>(this));
}

void Collider2D::OnDisable() {
    LiveList& list = TheLiveList();
    const int32_t id = GetInstanceID();
    const auto at = std::lower_bound(list.instanceIds.begin(), list.instanceIds.end(), id);
    const auto index = at - list.instanceIds.begin();
    if (at == list.instanceIds.end() || *at != id ||
        list.colliders[static_cast<size_t>(index)].Get() != this) {
        return;
    }
    list.instanceIds.erase(at);
    list.colliders.erase(list.colliders.begin() + index);
}

const std::vector<Ref<Collider2D>>& Collider2D::LiveColliders() noexcept {
    return TheLiveList().colliders;
}

Vector2 Collider2D::ToWorld(const Matrix4x4& localToWorld, const Vector2& local) noexcept {
    const Vector3 world = localToWorld.MultiplyPoint3x4(Vector3(local.x, local.y, 0.0f));
    return Vector2(world.x, world.y);
}

Bounds Collider2D::BoundsAround(std::span<const Vector2> points, float z) noexcept {
    Bounds bounds;
    if (points.empty()) {
        bounds.set_center(Vector3(0.0f, 0.0f, z));
        return bounds;
    }
    Vector2 low = points[0];
    Vector2 high = points[0];
    for (const Vector2& point : points) {
        low = Vector2::Min(low, point);
        high = Vector2::Max(high, point);
    }
    bounds.SetMinMax(Vector3(low.x, low.y, z), Vector3(high.x, high.y, z));
    return bounds;
}

std::vector<Point2D> Collider2D::ToPoints(std::span<const Vector2> points) {
    std::vector<Point2D> result;
    result.reserve(points.size());
    for (const Vector2& point : points) {
        result.push_back(Point2D{point.x, point.y});
    }
    return result;
}

}  // namespace engine
