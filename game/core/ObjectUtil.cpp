// Object keys, slow-motion lookup, facing, bounds tests and the segment test.
#include "game/core/ObjectUtil.h"

#include <cmath>
#include <limits>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewCamera.h"
#include "game/levels/LevelPreviewManager.h"
#include "game/objects/BallisticBody.h"
#include "game/objects/CameraController.h"

namespace game {

namespace {

// Answers what simulated objects need to know about themselves and the space around them. The
// camera and slow-motion lookups share one pattern: the nearest LevelPreviewCamera at or above the
// object decides, and without one the game-wide instance is used. The segment test works on a
// collider list shared by all callers and stamped with the tick it was built in.
// SegmentHitsColliders refills it through CollectLevelColliders when the tick has changed, and
// AddCollidersOf extends the same list between refills.
struct ColliderCache {
    std::vector<engine::Ref<engine::Collider2D>> colliders;
    // The tick the list was built in. It starts at -1 so that a first call at tick 0 still builds
    // the list.
    int32_t tick = -1;
};

ColliderCache& Cache() {
    static ColliderCache cache;
    static bool registered = false;
    if (!registered) {
        registered = true;
        engine::StaticsRegistry::Register("game.ObjectUtil", [] {
            cache.colliders.clear();
            // Must be reset along with the list: otherwise a new clock reaching the same tick
            // number would find a match and test against an empty list.
            cache.tick = -1;
        });
    }
    return cache;
}

// Searches the parent's children or, for an object without a parent, the roots of its loaded
// scene. An object that is not found gets 0, the same as a first sibling.
int32_t SiblingIndex(const engine::Ref<engine::GameObject>& object) {
    const engine::Ref<engine::Transform> transform = object->get_transform();
    if (const engine::Ref<engine::Transform> parent = transform->get_parent()) {
        for (int32_t i = 0; i < parent->get_childCount(); ++i) {
            if (parent->GetChild(i)->get_gameObject() == object) {
                return i;
            }
        }
        return 0;
    }
    const engine::Scene scene = object->get_scene();
    if (scene.get_isLoaded()) {
        const std::vector<engine::Ref<engine::GameObject>> roots = scene.GetRootGameObjects();
        for (size_t i = 0; i < roots.size(); ++i) {
            if (roots[i] == object) {
                return static_cast<int32_t>(i);
            }
        }
    }
    return 0;
}

}  // namespace

std::string ObjectUtil::ObjectKey(const engine::Ref<engine::Component>& component) {
    const engine::Ref<engine::GameObject> object = component->get_gameObject();
    const engine::Vector3 position = object->get_transform()->get_position();
    const int32_t tick = TickScheduler::Instance ? TickScheduler::Instance->get_CurrentTick() : 0;
    // Tells apart two components of the same type on one object, whose keys would otherwise be
    // equal.
    int32_t componentIndex = 0;
    const std::vector<engine::Ref<engine::Component>> components = object->GetComponents<engine::Component>();
    for (size_t i = 0; i < components.size(); ++i) {
        if (components[i] == component) {
            componentIndex = static_cast<int32_t>(i);
            break;
        }
    }
    return engine::NumberText::Format(
        "{0}|{1}|{2}|{3}|{4}|{5}|{6}|{7}", object->get_name(), component->GetType().get_fullName(),
        engine::NumberText::Format(SiblingIndex(object)), CommonUtils::FormatPosition(position.x),
        CommonUtils::FormatPosition(position.y), tick, 0, componentIndex);
}

engine::Ref<engine::Camera> ObjectUtil::GetCameraFor(const engine::Ref<engine::GameObject>& target) {
    const engine::Ref<LevelPreviewCamera> preview = target->GetComponentInParent<LevelPreviewCamera>(true);
    if (!preview) {
        return engine::Camera::get_main();
    }
    // A preview without a camera of its own does not fall back to the main camera.
    return preview->GetComponentInChildren<engine::Camera>();
}

void ObjectUtil::GetViewBounds(const engine::Ref<engine::Camera>& camera, engine::Vector3& bottomLeft,
                               engine::Vector3& topRight, float z) {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    // Stored corners win before the camera is looked at, so a null camera is accepted here and z
    // has no effect.
    if (const StageController* stage = LevelManager::Instance->currentStage.Get();
        stage != nullptr && stage->useStoredViewBounds) {
        bottomLeft = stage->boundsMin;
        topRight = stage->boundsMax;
        return;
    }
    engine::CheckNotNull(camera, "camera");
    // ScreenToWorldPoint is given a distance from the camera, not a world depth: a camera at z -10
    // and a plane at z 0 give 10.
    const float d = z - camera->get_transform()->get_position().z;
    bottomLeft = camera->ScreenToWorldPoint(engine::Vector3(0.0f, 0.0f, d));
    topRight = camera->ScreenToWorldPoint(engine::Vector3(static_cast<float>(camera->get_pixelWidth()),
                                                          static_cast<float>(camera->get_pixelHeight()), d));
    if (const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>(true)) {
        float left = 0.0f;
        float right = 0.0f;
        rig->GetVisibleRangeX(left, right, false, true, z);
        // Only x comes from the rig; y keeps the values from the screen corners.
        bottomLeft.x = left;
        topRight.x = right;
    }
}

engine::Vector3 ObjectUtil::ScreenToWorld(const engine::Ref<engine::Camera>& camera, float x, float y,
                                          float z) {
    engine::CheckNotNull(camera, "camera");
    // Here z goes in unchanged, whereas GetViewBounds first subtracts the camera's z from a world
    // depth.
    return camera->ScreenToWorldPoint(engine::Vector3(x, y, z));
}

engine::Ref<SlowMotionController> ObjectUtil::GetSlowMotionFor(
    const engine::Ref<engine::GameObject>& target) {
    const engine::Ref<LevelPreviewCamera> preview = target->GetComponentInParent<LevelPreviewCamera>(true);
    if (!preview) {
        engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
        return GameRoot::Instance->slowMotion;
    }
    engine::Ref<SlowMotionController> own = preview->GetComponent<SlowMotionController>();
    if (!own) {
        // Added to the preview's own object, where the next call finds it, so the targets under
        // one preview share one controller.
        own = preview->get_gameObject()->AddComponent<SlowMotionController>();
    }
    return own;
}

bool ObjectUtil::IsMirrored(const engine::Ref<engine::GameObject>& target) {
    // The body is asked before the character, so an object carrying both takes its facing from the
    // body.
    if (target->GetComponent<BallisticBody>()) {
        return target->GetComponentInParent<BallisticBody>(true)->get_FacingLeft();
    }
    if (target->GetComponent<Character>()) {
        return target->GetComponentInParent<Character>(true)->get_FacingLeft();
    }
    const float yaw = target->get_transform()->get_eulerAngles().y;
    // The tolerance is far smaller than the gap between floats near 180 (about 0.000015), so this
    // amounts to an equality test: the next float above 180 fails, and so does -180.
    return std::fabs(yaw - 180.0f) <= std::numeric_limits<float>::denorm_min();
}

bool ObjectUtil::BoundsOverlap(const engine::Ref<engine::Collider2D>& p,
                               const engine::Ref<engine::Collider2D>& q) {
    const engine::Bounds boundsP = p->get_bounds();
    const engine::Bounds boundsQ = q->get_bounds();
    const engine::Vector3 minP = CommonUtils::RoundVector3(boundsP.get_min());
    const engine::Vector3 maxP = CommonUtils::RoundVector3(boundsP.get_max());
    const engine::Vector3 minQ = CommonUtils::RoundVector3(boundsQ.get_min());
    const engine::Vector3 maxQ = CommonUtils::RoundVector3(boundsQ.get_max());
    // Strict comparisons after rounding: if P ends at x 1.004 and Q starts at 1.001, both become
    // 1.00 and there is no overlap, although the raw bounds cross.
    return minP.x < maxQ.x && maxP.x > minQ.x && minP.y < maxQ.y && maxP.y > minQ.y;
}

bool ObjectUtil::ContainsXY(const engine::Bounds& bounds, float x, float y) noexcept {
    const engine::Vector3 min = bounds.get_min();
    const engine::Vector3 max = bounds.get_max();
    return min.x <= x && x <= max.x && min.y <= y && y <= max.y;
}

bool ObjectUtil::SegmentHitsColliders(int32_t layerFilter, const engine::Vector2& a,
                                      const engine::Vector2& b) {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    ColliderCache& cache = Cache();
    const int32_t tick = TickScheduler::Instance->get_CurrentTick();
    // Tests for a different tick, not a later one, so a clock that went back also causes a
    // rebuild.
    if (cache.tick != tick) {
        // Needed because CollectLevelColliders appends. The tick is stored last, so if collecting
        // throws, the next call tries again.
        cache.colliders.clear();
        CollectLevelColliders(cache.colliders);
        cache.tick = tick;
    }
    const auto filter = static_cast<uint32_t>(layerFilter);
    for (const engine::Ref<engine::Collider2D>& collider : cache.colliders) {
        // Objects destroyed since the rebuild stay listed until the next tick; they hit nothing.
        if (!collider) {
            continue;
        }
        const auto layer = static_cast<uint32_t>(collider->get_gameObject()->get_layer());
        // Layer 8 tests bit 0x100 of the filter. The mask with 31 keeps the shift inside 32 bits,
        // and the cheap layer test runs before the geometry.
        if ((filter & (1u << (layer & 31u))) != 0 && CommonUtils::SegmentHitsBounds(collider, a, b)) {
            return true;
        }
    }
    return false;
}

void ObjectUtil::AddCollidersOf(const engine::Ref<engine::Component>& component) {
    // Lets colliders created during a tick be hit before the next rebuild. The stored tick is left
    // alone, so if the list is already from an older tick, the next segment test discards these
    // entries and collects afresh. Adding a component twice lists its colliders twice, which costs
    // time but does not change the answer.
    CommonUtils::CollectComponentsRecursive<engine::Collider2D>(component->get_transform(), Cache().colliders,
                                                                false);
}

void ObjectUtil::CollectLevelColliders(std::vector<engine::Ref<engine::Collider2D>>& list) {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    // Nothing is cleared or checked for duplicates here, and what was appended stays in the list
    // if a later null check throws.
    CommonUtils::CollectComponentsRecursive<engine::Collider2D>(GameRoot::Instance->get_transform(), list,
                                                                false);
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    // Having no current stage is a normal state and is skipped, unlike a missing manager.
    if (const engine::Ref<StageController> stage = LevelManager::Instance->currentStage) {
        CommonUtils::CollectComponentsRecursive<engine::Collider2D>(stage->get_transform(), list, false);
    }
    engine::CheckNotNull(LevelPreviewManager::Instance, "LevelPreviewManager.Instance");
    LevelPreviewManager::Instance->ForEachPreview([&list](const engine::Ref<LevelPreviewCamera>& preview) {
        CommonUtils::CollectComponentsRecursive<engine::Collider2D>(preview->get_transform(), list, false);
    });
}

}  // namespace game
