// The alert behaviour and its sequence.
#include "game/characters/ai/AlertBehaviour.h"

#include <utility>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/math/Mathf.h"
#include "engine/runtime/YieldInstruction.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/SharedNames.h"
#include "game/core/WaitForTicks.h"

namespace game {

// Turns a unit that has noticed its target into an alerted one, by way of an optional animation.
// Start runs Sequence on the controller, and Sequence calls Finish once the animation time has
// passed. A hurt event calls Finish directly and skips the wait. The controller's alerted flag is
// the shared state: it blocks CanStart, ends the behaviour through IsFinished and keeps Finish
// from broadcasting twice.
AlertBehaviour::AlertBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = false;
    settings = SettingsRef<BehaviourSettings>::Lookup(GetController(), &BehaviourController::baseSettings,
                                                      "baseSettings", name, "AlertBehaviour");
}

engine::Ref<engine::GameObject> AlertBehaviour::GetTarget() const {
    return GetController().get_Target();
}

void AlertBehaviour::Finish() {
    BehaviourController& controller = GetController();
    if (controller.alerted) {
        return;
    }
    // Set before the broadcast, so a receiver that reads the flag sees the unit alerted, and one
    // that leads back into Finish returns at the guard above.
    controller.alerted = true;
    CommonUtils::BroadcastRecursive(owner, kAlertedMessage, CommonUtils::noArgs);
}

bool AlertBehaviour::CanStart() {
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget || GetController().alerted) {
        return false;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    FixedDistances(unitTarget, dx, dy);
    return settings->TestFixed(dx, dy);
}

void AlertBehaviour::Start() {
    BehaviourController& controller = GetController();
    if (routine) {
        controller.StopCoroutine(routine);
    }
    routine = Sequence();
    controller.StartCoroutine(routine);
}

engine::Routine AlertBehaviour::Sequence() {
    const engine::Ref<engine::Animator> animator = owner->GetComponent<engine::Animator>();
    engine::CheckNotNull(animator, "Animator");
    const engine::Ref<Character> character = owner->GetComponent<Character>();
    engine::CheckNotNull(character, "Character");
    if (character->get_IsDead()) {
        co_return;
    }
    const engine::Ref<engine::AnimatorOverrideController> overrides =
        animator->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
    if (!CommonUtils::IsClipOverridden(overrides, kAlertAnimation, false)) {
        Finish();
        co_return;
    }
    character->PlayAnimation(kAlertAnimation);
    // Gives the animator time to enter the alert state; read immediately, the lengths below could
    // belong to the state it is leaving.
    co_yield WaitForTicks(5);
    float longest = 0.0f;
    for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
        // Layers of 0.8 and 1.2 seconds give a wait of 1.2; with no layers the wait is 0.
        longest = engine::Mathf::Max(longest, CommonUtils::GetCurrentStateLength(animator, layer));
    }
    co_yield engine::WaitForSeconds(longest);
    Finish();
}

bool AlertBehaviour::IsFinished() {
    // Judged by the flag and not by the routine, so an alert raised from the hurt event ends the
    // behaviour too.
    return GetController().alerted;
}

void AlertBehaviour::Stop() {
    if (routine) {
        GetController().StopCoroutine(routine);
        routine = engine::Routine();
    }
}

void AlertBehaviour::Reset() {
    Stop();
    BehaviourBase::Reset();
}

void AlertBehaviour::HandleEvent(const std::string& eventName) {
    if (eventName != SharedNames::kHurtName) {
        return;
    }
    // Comes before the death check, so a dead unit is alerted as well. If its sequence is left
    // running, the later Finish finds the flag set and does nothing.
    Finish();
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    if (!vitals->Dead) {
        Stop();
    }
}

}  // namespace game
