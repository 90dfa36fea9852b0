// The character's swept probes, collision response, ground crossing, range and arena clamps, landing.
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/levels/LevelManager.h"
#include "game/objects/CameraController.h"
#include "game/objects/CarrierPlatform.h"

namespace game {

namespace {

// Added to a height so that a downward ray starts above the ground it should find.
constexpr float kFarAbove = 9999.0f;
// Below this height the search for ground starts kFarAbove higher: a character at -1200 casts from
// 8799, one at -500 from where it is.
constexpr float kFarBelow = -999.0f;

// The result may be null when no stage is current, and the callers test for that; a missing
// LevelManager raises.
engine::Ref<StageController> CurrentStage() {
    engine::CheckNotNull(LevelManager::Instance, "LevelManager.Instance");
    return LevelManager::Instance->currentStage;
}

// Splits the work between two schemes: in a boxed stage the probes, ground crossing and range
// clamp step aside and ClampToArena takes over. Having no stage counts as not boxed.
bool StageIsBoxed() {
    const engine::Ref<StageController> stage = CurrentStage();
    return stage && stage->keepCharactersInBounds;
}

/// The bit of a named layer; an unknown name (-1) gives bit 31, as a shift by -1 would on 32 bits.
int32_t LayerBitOf(const char* name) {
    return engine::LayerMask::LayerBit(engine::LayerMask::NameToLayer(name));
}

int32_t GroundMask() {
    // Doesn't consult the collision matrix, unlike SolidMask, so ground is found even for a layer
    // set to ignore it.
    return LayerBitOf(CommonUtils::kGroundLayerName);
}

/// The geometry layers the character's layer collides with (an unknown layer has no matrix entry and
/// counts as colliding).
int32_t SolidMask(int32_t characterLayer) {
    int32_t mask = 0;
    const auto add = [&mask, characterLayer](const char* name) {
        const int32_t layer = engine::LayerMask::NameToLayer(name);
        // The sign test comes first so that the matrix is never asked about layer -1.
        if (layer < 0 || !engine::Physics2D::GetIgnoreLayerCollision(characterLayer, layer)) {
            mask |= engine::LayerMask::LayerBit(layer);
        }
    };
    add(CommonUtils::kGroundLayerName);
    for (const char* name : Character::kSolidLayerNames) {
        add(name);
    }
    return mask;
}

// Gives null for no object, no carrier or another mode, so callers need a single test. Mode 0 is
// used when crossing or lying above ground, mode 1 on landing.
engine::Ref<CarrierPlatform> CarrierOf(const engine::Ref<engine::GameObject>& object, int32_t mode) {
    if (!object) {
        return nullptr;
    }
    const engine::Ref<CarrierPlatform> carrier = object->GetComponent<CarrierPlatform>();
    return carrier && carrier->carryMode == mode ? carrier : engine::Ref<CarrierPlatform>();
}

// A hit without a collider gives null, which CarrierOf accepts.
engine::Ref<engine::GameObject> ObjectOf(const engine::RaycastHit2D& hit) {
    const engine::Ref<engine::Collider2D> collider = hit.get_collider();
    return collider ? collider->get_gameObject() : engine::Ref<engine::GameObject>();
}

engine::Ref<CameraController> CameraRigFor(const engine::Ref<engine::GameObject>& object) {
    const engine::Ref<engine::Camera> camera = ObjectUtil::GetCameraFor(object);
    engine::CheckNotNull(camera, "camera");
    const engine::Ref<CameraController> rig = camera->GetComponentInParent<CameraController>(true);
    engine::CheckNotNull(rig, "CameraController");
    return rig;
}

}  // namespace

// Tests the segment at its start, the paths of both ends and the segment at its end, so a fast
// step can't jump over thin geometry. It stops at the first cast that hits, so the buffer holds
// that cast's hits and may be read only when the result is true.
bool Character::SweptSegmentHit(const engine::Vector2& a, const engine::Vector2& b,
                                std::vector<engine::RaycastHit2D>& buffer, int32_t mask,
                                const engine::Vector2& d) {
    const auto cast = [&buffer, mask](const engine::Vector2& start, const engine::Vector2& end) {
        return engine::Physics2D::LinecastNonAlloc(start, end, buffer, mask) > 0;
    };
    return cast(a, b) || cast(a, a + d) || cast(b, b + d) || cast(a + d, b + d);
}

void Character::Probe(FixInt3& proposed, bool horizontal) {
    const engine::Vector3 p = proposed.ToVector3();
    const engine::Vector3 q = previousPosition.ToVector3();
    const engine::Vector2 d(p.x - q.x, p.y - q.y);
    const engine::Ref<engine::GameObject> self = get_gameObject();
    const int32_t savedLayer = self->get_layer();
    // The object sits on layer 0 during the casts and gets its own layer back at the end.
    // SolidMask is given the saved layer because the matrix must be read for the real one.
    self->set_layer(0);
    const int32_t solid = SolidMask(savedLayer);

    const float left = q.x - 0.5f;
    const float right = q.x + 0.5f;
    const float bottom = q.y;
    const float top = q.y + 1.5f;
    if (horizontal) {
        const float frontX = facingLeft ? left - 0.1f : right + 0.1f;
        // At x 2 facing right the line stands at 2.6, just outside the body. It is shortened by
        // 0.1 at both ends so that the floor or ceiling isn't taken for a wall.
        wallAhead = SweptSegmentHit({frontX, bottom + 0.1f}, {frontX, top - 0.1f}, frontHits, solid, d);
        animator->SetBool(kWallAheadBool, wallAhead);
        const float rearX = facingLeft ? right + 0.1f : left - 0.1f;
        wallBehind = SweptSegmentHit({rearX, bottom + 0.1f}, {rearX, top - 0.1f}, rearHits, solid, d);
        animator->SetBool(kWallBehindBool, wallBehind);
    } else {
        // Starts at the proposed position, unlike the other probes, and reaches from 0.5 above the
        // feet to 0.1 below, so a tiny gap still counts as standing.
        grounded = SweptSegmentHit({p.x, p.y + 0.5f}, {p.x, p.y - 0.1f}, groundHits, GroundMask(), d);
        animator->SetBool(kGroundedBool, grounded);
        if (grounded) {
            // A character takes the depth of the ground it stands on.
            proposed.z = FixedMath::ToFixed(groundHits[0].get_collider()->get_transform()->get_position().z);
        }
        // Both ends are the same point, so in effect this casts the path of the top of the head.
        ceilingHit = SweptSegmentHit({q.x, top}, {q.x, top}, ceilingHits, solid, d);
        animator->SetBool(kCeilingBool, ceilingHit);
    }
    self->set_layer(savedLayer);
}

// Handles x before y, so the ground is searched under the corrected x. Without full it refreshes
// the flags but doesn't push the character out of walls, ground or ceiling.
void Character::ResolveCollisions(FixInt2& moveVelocity, FixInt3& proposed, bool full) {
    if (StageIsBoxed() || !collisionsEnabled) {
        return;
    }
    Probe(proposed, true);
    if (!full) {
        Probe(proposed, false);
        return;
    }
    // Zero speed counts as moving into the wall. moveVelocity leaves out zone velocity, so a
    // standing character carried against a wall is still put back.
    const bool intoWallAhead = wallAhead && (facingLeft ? moveVelocity.x <= 0 : moveVelocity.x >= 0);
    const bool intoWallBehind = wallBehind && (facingLeft ? moveVelocity.x >= 0 : moveVelocity.x <= 0);
    if (intoWallAhead || intoWallBehind) {
        proposed.x = previousPosition.x;
        moveVelocity.x = 0;
    }
    Probe(proposed, false);
    // A rising character is not snapped, or the ground still within reach would cancel a jump at
    // its start.
    if (grounded && moveVelocity.y <= 0) {
        proposed.y = FixedMath::ToFixed(groundHits[0].get_point().y);
        moveVelocity.y = 0;
    }
    // Runs after the ground step, whose zeroed velocity also passes this test. When ground and
    // ceiling both touch, the character therefore goes back to its previous height.
    if (ceilingHit && moveVelocity.y >= 0) {
        proposed.y = previousPosition.y;
        moveVelocity.y = 0;
    }
}

// Catches a step whose path from previousPosition passed through ground and lifts the character
// onto it. It also parents the character to a mode 0 carrier.
void Character::CheckGroundCrossing(FixInt3& proposed, FixInt2& moveVelocity) {
    if (StageIsBoxed() || attached) {
        return;
    }
    engine::Vector3 p = proposed.ToVector3();
    const engine::Vector3 q = previousPosition.ToVector3();
    const int32_t ground = GroundMask();
    const int32_t n = engine::Physics2D::LinecastNonAlloc({q.x, q.y}, {p.x, p.y}, castHits, ground);
    if (n >= 1) {
        const engine::Ref<engine::GameObject> crossed = ObjectOf(castHits[0]);
        float y = castHits[0].get_point().y;
        // Finds the surface height at the end of the step, not where the path crossed it: on a
        // slope crossed at 1.0 that may be 1.2. This cast reuses castHits, so the crossed object
        // and its height were saved first.
        const int32_t count = engine::Physics2D::RaycastNonAlloc({p.x, p.y + kFarAbove}, {0.0f, -1.0f},
                                                                 castHits, engine::Mathf::Infinity, ground);
        for (int32_t i = 0; i < count && i < CastBufferSize; ++i) {
            // Accepts only the object that was crossed, so a platform higher up isn't chosen. If
            // the ray misses it, the crossing height stands.
            if (ObjectOf(castHits[i]) == crossed) {
                y = castHits[i].get_point().y;
                break;
            }
        }
        if (const engine::Ref<CarrierPlatform> carrier = CarrierOf(crossed, 0)) {
            SetParent(carrier->get_transform());
        }
        // Lifts only; a surface below the proposed height never pulls the character down.
        if (y > p.y) {
            moveVelocity.y = 0;
            p.y = y;
        }
    } else {
        const float startY = p.y < kFarBelow ? p.y + kFarAbove : p.y;
        if (engine::Physics2D::RaycastNonAlloc({p.x, startY}, {0.0f, -1.0f}, castHits,
                                               engine::Mathf::Infinity, ground) > 0) {
            // Applies however far below the carrier lies, so a character in the air above one
            // moves along with it.
            if (const engine::Ref<CarrierPlatform> carrier = CarrierOf(ObjectOf(castHits[0]), 0)) {
                SetParent(carrier->get_transform());
            }
        }
    }
    proposed = FixInt3::FromVector3(p);
}

// Players are held inside the camera view on both sides; other controllable characters are stopped
// only on the way out.
void Character::ClampToRange(FixInt3& proposed, const FixInt3& previous) {
    if (StageIsBoxed() || !controllable) {
        return;
    }
    engine::Vector3 p = proposed.ToVector3();
    const engine::Ref<StageController> stage = CurrentStage();
    if (stage && stage->useStoredViewBounds) {
        p.x = engine::Mathf::Clamp(p.x, stage->boundsMin.x, stage->boundsMax.x);
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    if (GameRoot::Instance->ContainsPlayerObject(get_gameObject())) {
        const engine::Ref<CameraController> rig = CameraRigFor(get_gameObject());
        float left = 0.0f;
        float right = 0.0f;
        rig->GetVisibleRangeX(left, right, false, false, p.z);
        // Publishes the range before the edge margins are taken off.
        GameRoot::Instance->SetRange(left, right);
        left += CameraController::EdgeMarginLeft;
        right -= CameraController::EdgeMarginRight;
        p.x = engine::Mathf::Clamp(p.x, left, right);
    } else if (proposed.x != previous.x) {
        const engine::Ref<CameraController> rig = CameraRigFor(get_gameObject());
        float left = 0.0f;
        float right = 0.0f;
        rig->GetVisibleRangeX(left, right, true, false, p.z);
        left += CameraController::EdgeMarginLeft;
        right -= CameraController::EdgeMarginRight;
        const engine::Vector3 was = previous.ToVector3();
        // A unit coming from outside the range may walk in; once inside it cannot walk out.
        if (was.x <= right + 0.1f && p.x > was.x && p.x > right - 0.1f) {
            p.x = right;
        }
        // Mirror case: with left at 0, a step from 0.2 to -0.3 ends at 0, and one from -2 to -2.1
        // is left alone.
        if (p.x < was.x && p.x < left + 0.1f && was.x >= left - 0.1f) {
            p.x = left;
        }
    }
    proposed = FixInt3::FromVector3(p);
}

// Holds x and z inside the stage box and treats its bottom as the floor. There is no upper limit
// on y.
void Character::ClampToArena(FixInt3& proposed) {
    const engine::Ref<StageController> stage = CurrentStage();
    if (!stage || !stage->keepCharactersInBounds) {
        return;
    }
    const engine::Vector3 p = proposed.ToVector3();
    const engine::Vector3 min = stage->boundsMin;
    const engine::Vector3 max = stage->boundsMax;
    const float x = engine::Mathf::Clamp(p.x, min.x, max.x);
    const float z = engine::Mathf::Clamp(p.z, min.z, max.z);
    float y = p.y;
    grounded = false;
    if (p.y < min.y) {
        grounded = true;
        // Resting slightly under the floor keeps the character grounded: with a floor at 0 it sits
        // at -0.05, which passes the test again at the next step. Placed exactly at 0 it would
        // fail the test and flicker between ground and air.
        y = min.y - 0.05f;
    }
    animator->SetBool(kGroundedBool, grounded);
    proposed = FixInt3::FromVector3({x, y, z});
}

// Acts only on the step where the character goes from air to ground, so air moves aren't cleared
// over and over while it stands.
void Character::CheckLanding() {
    if (!wasGrounded && grounded) {
        ClearAirMoves();
        if (const engine::Ref<CarrierPlatform> carrier = CarrierOf(ObjectOf(groundHits[0]), 1)) {
            SetParent(carrier->get_transform());
        }
    }
    wasGrounded = grounded;
}

// Takes the depth of the ground object below while keeping x and y, so the character isn't dropped
// onto it. With no ground below, nothing changes.
void Character::AdoptGroundBelow() {
    const engine::Vector3 at = position.ToVector3();
    if (engine::Physics2D::RaycastNonAlloc({at.x, at.y}, {0.0f, -1.0f}, castHits, engine::Mathf::Infinity,
                                           GroundMask()) <= 0) {
        return;
    }
    const engine::Ref<engine::GameObject> below = ObjectOf(castHits[0]);
    SetPosition(at.x, at.y, below->get_transform()->get_position().z);
    if (const engine::Ref<CarrierPlatform> carrier = CarrierOf(below, 0)) {
        SetParent(carrier->get_transform());
    }
}

}  // namespace game
