// CommonUtils: the ground probe and the scene-graph helpers.
#include "game/core/CommonUtils.h"

#include <array>
#include <limits>

#include "engine/math/Mathf.h"
#include "engine/object/ProjectSettings.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/render/Renderer.h"

namespace game {

// Finds the ground below a point and walks object trees to measure, tag, count or search them.
// `SnapToGround` is a thin use of `ProbeGround`, which reports through both its return value and
// `groundPoint`. `GetRendererBounds` gathers renderers with the collecting template of the class
// and merges their boxes. Tagging and counting recurse through child transforms, while
// `FindParentOnLayer` climbs the parents. The probe's static hit buffer is the only state kept
// between calls.
engine::Ref<engine::GameObject> CommonUtils::ProbeGround(const engine::Vector3& position, bool fromFarAbove,
                                                         engine::Vector3& groundPoint) {
    // One buffer for every probe: probes run inside ticks and allocate nothing.
    static std::array<engine::RaycastHit2D, 1> groundHits;
    // Set before the cast, so a miss already leaves the caller with the unchanged position.
    groundPoint = position;
    // Starting above the point also finds ground slightly over it: from y = 2 the ray starts at
    // 2.5 and can land on a floor at 2.2.
    const float lift = fromFarAbove ? 9999.0f : 0.5f;
    const engine::Vector2 origin(position.x, position.y + lift);
    const int32_t layer = engine::ProjectSettings::NameToLayer(kGroundLayerName);
    // One bit per layer: layer 8 gives 256. The `& 31u` keeps the shift count within 0 to 31,
    // since shifting a 32-bit value further is undefined.
    const auto mask = static_cast<int32_t>(1u << (static_cast<uint32_t>(layer) & 31u));
    const float infinity = std::numeric_limits<float>::infinity();
    const int32_t count = engine::Physics2D::RaycastNonAlloc(origin, engine::Vector2(0.0f, -1.0f), groundHits,
                                                             infinity, mask, -infinity, infinity);
    if (count == 0) {
        return nullptr;
    }
    const engine::RaycastHit2D& hit = groundHits[0];
    groundPoint.y = hit.get_point().y;
    const engine::Ref<engine::Collider2D> collider = hit.get_collider();
    // Without a collider the result is null although `groundPoint` has already taken the hit's y,
    // so null alone does not prove a miss.
    return collider ? collider->get_gameObject() : nullptr;
}

engine::Vector3 CommonUtils::SnapToGround(const engine::Vector3& position) {
    engine::Vector3 ground;
    // The returned object is not needed: the probe fills `ground` on a hit and on a miss alike.
    ProbeGround(position, false, ground);
    return ground;
}

engine::Bounds CommonUtils::GetRendererBounds(const engine::Ref<engine::GameObject>& target,
                                              bool includeInactive) {
    constexpr float kLargest = 3.4028235e38f;
    // The corners start inverted, so the first renderer's box replaces both. Starting from zero
    // would wrongly pull the origin into the result.
    engine::Vector3 max(-kLargest, -kLargest, -kLargest);
    engine::Vector3 min(kLargest, kLargest, kLargest);
    const std::vector<engine::Ref<engine::Renderer>> renderers =
        GetComponentsInChildrenList<engine::Renderer>(target, includeInactive);
    engine::Bounds box;
    if (renderers.empty()) {
        // The start values as they are: centre 0, extents -3.4028235e38 (the corners' difference would
        // overflow to infinity and the corners read back as NaN).
        box.set_center(min * 0.5f + max * 0.5f);
        box.set_extents(max * 0.5f - min * 0.5f);
        return box;
    }
    for (const engine::Ref<engine::Renderer>& renderer : renderers) {
        const engine::Bounds bounds = renderer->get_bounds();
        const engine::Vector3 lo = bounds.get_min();
        const engine::Vector3 hi = bounds.get_max();
        // Each axis is merged on its own: boxes spanning x 0 to 2 and 1 to 5 give 0 to 5.
        max = engine::Vector3(engine::Mathf::Max(max.x, hi.x), engine::Mathf::Max(max.y, hi.y),
                              engine::Mathf::Max(max.z, hi.z));
        min = engine::Vector3(engine::Mathf::Min(min.x, lo.x), engine::Mathf::Min(min.y, lo.y),
                              engine::Mathf::Min(min.z, lo.z));
    }
    box.SetMinMax(min, max);
    return box;
}

engine::Vector3 CommonUtils::RotatePointAroundPivot(const engine::Vector3& point,
                                                    const engine::Vector3& pivot,
                                                    const engine::Quaternion& rotation) noexcept {
    // The pivot becomes the origin for the turn and is added back after it: (3,0,0) about (1,0,0)
    // by a half turn around z goes to (2,0,0), (-2,0,0), then (-1,0,0).
    return rotation * (point - pivot) + pivot;
}

void CommonUtils::SetTagRecursive(const engine::Ref<engine::GameObject>& target, std::string_view tag) {
    target->set_tag(tag);
    const engine::Ref<engine::Transform> transform = target->get_transform();
    for (int32_t i = 0; i < transform->get_childCount(); ++i) {
        SetTagRecursive(transform->GetChild(i)->get_gameObject(), tag);
    }
}

int32_t CommonUtils::CountChildren(const engine::Ref<engine::GameObject>& target, bool recursive) {
    const engine::Ref<engine::Transform> transform = target->get_transform();
    int32_t count = transform->get_childCount();
    if (recursive) {
        for (int32_t i = 0; i < transform->get_childCount(); ++i) {
            // Adds only what lies below the child, which `count` already includes: two children,
            // one with three of its own, give 2 + 3 + 0 = 5.
            count += CountChildren(transform->GetChild(i)->get_gameObject(), true);
        }
    }
    return count;
}

engine::Ref<engine::Transform> CommonUtils::FindParentOnLayer(const engine::Ref<engine::Component>& component,
                                                              std::string_view layerName) {
    const int32_t layer = engine::ProjectSettings::NameToLayer(layerName);
    // Starting at the parent keeps the component's own object out of the search; a root has no
    // parent, so the loop is skipped and null returned.
    engine::Ref<engine::Transform> at = component->get_transform()->get_parent();
    while (at) {
        if (at->get_gameObject()->get_layer() == layer) {
            return at;
        }
        at = at->get_parent();
    }
    return nullptr;
}

}  // namespace game
