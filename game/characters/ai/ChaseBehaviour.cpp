// The chase behaviour and its jump sequence.
#include "game/characters/ai/ChaseBehaviour.h"

#include <memory>
#include <utility>

#include "engine/math/Mathf.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "engine/physics/Physics2D.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/WaitForTicks.h"

namespace game {

// Walks an alerted unit toward its target and starts jumps where the ground ahead calls for one.
// Each `Tick` hands the target's position to `MoveToward`, which sets walking and facing, casts up
// to two downward rays and, when a jump is due, replaces the coroutine held in `jumpRoutine`. That
// coroutine runs on the owner's `Character` but clears the field through this behaviour, so both
// `Stop` and the destructor stop it. Start and end use different range tests, fixed-point in
// `CanStart` and float in `IsFinished`.
ChaseBehaviour::ChaseBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = true;
    settings = SettingsRef<BehaviourSettings>::Lookup(GetController(), &BehaviourController::baseSettings,
                                                      "baseSettings", name, "ChaseBehaviour");
}

ChaseBehaviour::~ChaseBehaviour() {
    // The sequence writes `jumpRoutine` when it ends, so it must not outlive this object. The
    // character is looked up again because owner or component may already be gone.
    if (jumpRoutine && owner) {
        if (const engine::Ref<Character> character = owner->GetComponent<Character>()) {
            character->StopCoroutine(jumpRoutine);
        }
    }
}

engine::Ref<engine::GameObject> ChaseBehaviour::GetTarget() const {
    return GetController().get_Target();
}

bool ChaseBehaviour::CanStart() {
    if (!GetController().alerted || GetCharacter().get_IsBusy()) {
        return false;
    }
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return false;
    }
    return PassesConditionAndRange(*settings, unitTarget);
}

void ChaseBehaviour::Start() {
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->EnableGuardRegen();
}

void ChaseBehaviour::Tick(float) {
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget || GetCharacter().get_IsBusy()) {
        return;
    }
    const engine::Vector3 at = unitTarget->get_transform()->get_position();
    MoveToward(at.x, at.y, at.z);
}

void ChaseBehaviour::MoveToward(float tx, float ty, float tz) {
    Character& character = GetCharacter();
    const engine::Vector3 o = owner->get_transform()->get_position();
    const engine::Vector3 d = engine::Vector3(tx, ty, tz) - o;
    character.SetMoving(true);
    character.SetFacing(d.x > 0.0f, false);
    // Read after `SetFacing`, so the probe lies on the side the unit faces now.
    const float probeX = character.get_FacingLeft() ? o.x - 1.0f : o.x + 1.0f;
    const int32_t mask =
        engine::LayerMask::LayerBit(engine::LayerMask::NameToLayer(CommonUtils::kGroundLayerName));
    const engine::Vector2 down(0.0f, -1.0f);

    int32_t mode = 0;
    if (engine::Physics2D::RaycastNonAlloc({probeX, o.y + 1.0f}, down, hitBuffer, engine::Mathf::Infinity,
                                           mask) == 0) {
        mode = 1;  // a gap ahead
    } else {
        // This ray starts one unit above the target's height, not the unit's, so it finds the
        // surface on the target's level.
        if (engine::Physics2D::RaycastNonAlloc({probeX, ty + 1.0f}, down, hitBuffer, engine::Mathf::Infinity,
                                               mask) == 0) {
            return;
        }
        // With the unit at height 0, `jumpHeight` 2 and both target and ground at 3, `h` is 3:
        // more than 0.5, the target is not below 2, and 3 < 4, so mode 2 is chosen.
        const float h = hitBuffer[0].get_point().y - o.y;
        if (h <= 0.5f) {
            return;  // flat enough to walk
        }
        const float jump = GetController().jumpHeight;
        if (d.y < jump) {
            mode = 1;
        } else if (h < 2.0f * jump) {
            mode = 2;
        } else {
            return;  // too high to climb
        }
    }
    StopJump();
    // Stored before it is started, so a sequence that ends during `StartCoroutine` leaves the
    // field null.
    jumpRoutine = JumpSequence(mode, engine::Ref<Character>(&character));
    character.StartCoroutine(jumpRoutine);
}

engine::Routine ChaseBehaviour::JumpSequence(int32_t mode, engine::Ref<Character> character) {
    character->Jump();
    if (mode == 2) {
        co_yield WaitForTicks(5);
        // The predicate holds its own reference to the character and does not touch this
        // behaviour.
        const auto locked =
            std::make_shared<engine::WaitWhile>([character] { return character->get_IsJumpLocked(); });
        co_yield locked;
        character->Jump();
    }
    jumpRoutine = engine::Routine();
}

bool ChaseBehaviour::IsFinished() {
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return true;
    }
    // Only the distances are passed on here; the start condition is not asked again through
    // `PassesConditionAndRange`.
    float dx = 0.0f;
    float dy = 0.0f;
    FloatDistances(unitTarget, dx, dy);
    return !settings->TestFloat(dx, dy);
}

void ChaseBehaviour::Stop() {
    GetCharacter().SetMoving(false);
    StopJump();
}

void ChaseBehaviour::StopJump() {
    if (jumpRoutine) {
        GetCharacter().StopCoroutine(jumpRoutine);
        jumpRoutine = engine::Routine();
    }
}

}  // namespace game
