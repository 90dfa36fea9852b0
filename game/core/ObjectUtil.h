// ObjectUtil: what simulated objects ask about themselves: their key, their slow motion, their facing,
// bounds tests and a per-tick segment test against the level's colliders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector2.h"
#include "engine/object/Component.h"
#include "engine/object/GameObject.h"

namespace engine {
class Camera;
class Collider2D;
}  // namespace engine

namespace game {

class SlowMotionController;

/// Static; main thread only.
class ObjectUtil {
public:
    /// The key a component registers its tick handlers under, and so the order it ticks in:
    /// "<object name>|<type full name>|<sibling index>|<world x>|<world y>|<tick>|0|<component index>",
    /// x and y in the position number format (`CommonUtils::FormatPosition`), the tick 0 without a
    /// clock, the index among the object's components (the transform is 0). Locale-free. It depends on
    /// the place and tick of the call: build it once.
    static std::string ObjectKey(const engine::Ref<engine::Component>& component);
    /// The camera governing `target`: under a preview level (the nearest `LevelPreviewCamera` on it or its
    /// parents) the first camera on that component's object or below; otherwise `Camera.main` (null
    /// when there is none).
    static engine::Ref<engine::Camera> GetCameraFor(const engine::Ref<engine::GameObject>& target);
    /// The world rectangle `camera` shows at world depth `z`: the current stage's stored corners when it
    /// keeps them (`useStoredViewBounds`); else the screen's corners (0, 0) and (pixel width, pixel
    /// height) at distance z - camera z, with the x range replaced by the camera rig's visible range at
    /// its current position when a `CameraController` is on the camera or its parents. A missing level
    /// manager or camera raises `NullReferenceError`.
    static void GetViewBounds(const engine::Ref<engine::Camera>& camera, engine::Vector3& bottomLeft,
                              engine::Vector3& topRight, float z);
    /// `camera.ScreenToWorldPoint` of (x, y, z).
    static engine::Vector3 ScreenToWorld(const engine::Ref<engine::Camera>& camera, float x, float y,
                                         float z);
    /// The slow motion governing `target`: its preview level's (added there on first demand) or, outside
    /// previews, the game root's.
    static engine::Ref<SlowMotionController> GetSlowMotionFor(const engine::Ref<engine::GameObject>& target);
    /// The facing flag of the nearest ballistic body or character on it or its parents (when the object
    /// itself carries one), else whether its world y rotation is exactly 180 degrees.
    static bool IsMirrored(const engine::Ref<engine::GameObject>& target);
    /// Whether the two colliders' bounds overlap, each corner rounded to two decimals first; touching
    /// edges do not overlap; z is ignored.
    static bool BoundsOverlap(const engine::Ref<engine::Collider2D>& p,
                              const engine::Ref<engine::Collider2D>& q);
    /// min <= (x, y) <= max, edges included, z ignored.
    static bool ContainsXY(const engine::Bounds& bounds, float x, float y) noexcept;
    /// Whether segment a-b hits the bounds of a collider of the world (game root, stage, previews) whose
    /// layer's bit is set in `layerFilter`. The collider list is rebuilt at most once per tick.
    static bool SegmentHitsColliders(int32_t layerFilter, const engine::Vector2& a, const engine::Vector2& b);
    /// Appends the colliders under `component`'s object (inactive subtrees skipped) to the cache.
    static void AddCollidersOf(const engine::Ref<engine::Component>& component);
    /// Appends the level's colliders to `list`: those under the game root, then under the current stage
    /// (when there is one), then under each loaded preview's camera component; inactive subtrees are
    /// skipped. A missing game root, level manager or level preview manager raises `NullReferenceError`.
    static void CollectLevelColliders(std::vector<engine::Ref<engine::Collider2D>>& list);
};

}  // namespace game
