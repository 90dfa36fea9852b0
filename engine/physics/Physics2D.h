// Physics2D: ray, line and overlap queries over the live colliders, and the layer collision matrix.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"
#include "engine/physics/RaycastHit2D.h"

namespace engine {

class Collider2D;

/// Queries at call time: no bodies and no stepping. A query sees every collider enabled on an active
/// object whose layer is in `layerMask` and whose transform's world z lies in [minDepth, maxDepth], with
/// the pose, layer and trigger flag it has now. Hits come nearest first, equal distances in creation
/// order. Geometry runs in double; each reported value is rounded to float once. A non-finite origin,
/// direction or end gives no hits. Outlines are cached per collider and rebuilt when its transform (or an
/// ancestor's) or its outline's fields change; a query visits only the grid cells it passes through, and
/// the buffered forms allocate nothing once the world has settled.
class Physics2D {
public:
    /// Every layer.
    static constexpr int32_t AllLayers = -1;

    /// Whether queries report trigger colliders (project `physics` block; on by default).
    static bool get_queriesHitTriggers() noexcept;
    static void set_queriesHitTriggers(bool value) noexcept;
    /// Whether a ray or line starting inside or on a collider reports it at its start, at distance 0
    /// (project `physics` block; on by default). Off, such colliders are not reported at all.
    static bool get_queriesStartInColliders() noexcept;
    static void set_queriesStartInColliders(bool value) noexcept;

    /// The nearest hit of the ray from `origin` along `direction` (any length; it is normalised) within
    /// `distance` world units (negative or NaN: 0); no hit when none. A zero direction tests the origin
    /// alone (normal zero).
    static RaycastHit2D Raycast(const Vector2& origin, const Vector2& direction,
                                float distance = Mathf::Infinity, int32_t layerMask = AllLayers,
                                float minDepth = Mathf::NegativeInfinity, float maxDepth = Mathf::Infinity);
    /// The same ray; copies the nearest hits into `results` and returns how many were copied (at most
    /// its length). Entries past the count are left as they were.
    static int32_t RaycastNonAlloc(const Vector2& origin, const Vector2& direction,
                                   std::span<RaycastHit2D> results, float distance = Mathf::Infinity,
                                   int32_t layerMask = AllLayers, float minDepth = Mathf::NegativeInfinity,
                                   float maxDepth = Mathf::Infinity);
    /// Every hit of the same ray, nearest first.
    static std::vector<RaycastHit2D> RaycastAll(const Vector2& origin, const Vector2& direction,
                                                float distance = Mathf::Infinity,
                                                int32_t layerMask = AllLayers,
                                                float minDepth = Mathf::NegativeInfinity,
                                                float maxDepth = Mathf::Infinity);

    /// The nearest hit of the segment from `start` to `end` (fraction 0 at the start, 1 at the end). A
    /// zero-length segment is a point test, boundaries included (normal zero).
    static RaycastHit2D Linecast(const Vector2& start, const Vector2& end, int32_t layerMask = AllLayers,
                                 float minDepth = Mathf::NegativeInfinity, float maxDepth = Mathf::Infinity);
    /// The same segment into `results`, as `RaycastNonAlloc`.
    static int32_t LinecastNonAlloc(const Vector2& start, const Vector2& end, std::span<RaycastHit2D> results,
                                    int32_t layerMask = AllLayers, float minDepth = Mathf::NegativeInfinity,
                                    float maxDepth = Mathf::Infinity);

    /// The first collider, in creation order, whose outline contains `point` (boundary included); null
    /// when none. Triggers follow `queriesHitTriggers`.
    static Ref<Collider2D> OverlapPoint(const Vector2& point, int32_t layerMask = AllLayers,
                                        float minDepth = Mathf::NegativeInfinity,
                                        float maxDepth = Mathf::Infinity);
    /// The first collider touching the box of full edge lengths `size` around `point`, turned by `angle`
    /// degrees about z.
    static Ref<Collider2D> OverlapBox(const Vector2& point, const Vector2& size, float angle,
                                      int32_t layerMask = AllLayers, float minDepth = Mathf::NegativeInfinity,
                                      float maxDepth = Mathf::Infinity);
    /// The first collider touching the disc of `radius` (negative: 0) around `point`.
    static Ref<Collider2D> OverlapCircle(const Vector2& point, float radius, int32_t layerMask = AllLayers,
                                         float minDepth = Mathf::NegativeInfinity,
                                         float maxDepth = Mathf::Infinity);

    /// Whether layers `layer1` and `layer2` ignore each other (symmetric; from the project's
    /// `ignoreCollisions`); raises `ArgumentOutOfRangeError` for a layer outside 0..31.
    static bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2);
    /// Sets the pair in both directions; raises `ArgumentOutOfRangeError` like the getter.
    static void IgnoreLayerCollision(int32_t layer1, int32_t layer2, bool ignore = true);
};

}  // namespace engine
