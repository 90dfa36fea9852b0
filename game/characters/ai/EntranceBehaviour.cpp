// The entrance behaviour and its script.
#include "game/characters/ai/EntranceBehaviour.h"

#include <utility>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "engine/runtime/Player.h"
#include "game/characters/Character.h"
#include "game/core/CommonUtils.h"
#include "game/core/SharedNames.h"
#include "game/core/TickScheduler.h"
#include "game/core/WaitForNextTick.h"

namespace game {

// Plays a comma-separated entrance script as a coroutine on the owner's `Character`. `Start`
// launches `RunScript` and, for a hidden start, glides the unit to its start point with character
// and collisions off; the show word or `Stop` hands them back through `Release`. `routine` tells
// whether the script is running, while `hiddenActive` separately tells whether the unit is still
// held, since a script can end without showing it. Subclasses hook in through
// `OnAnimationStepStarted`.
EntranceBehaviour::EntranceBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = false;
    settings = SettingsRef<EntranceSettings>::Lookup(GetController(), &BehaviourController::entranceSettings,
                                                     "entranceSettings", name, "EntranceBehaviour");
    // Kept because the entry lives in the controller's array and its script can be replaced there;
    // `Reset` writes this copy back.
    savedScript = settings->script;
}

EntranceBehaviour::~EntranceBehaviour() {
    // The script uses this object's members, so it is stopped here, but only while there is a
    // current player and an owner.
    if (!routine || !owner || engine::Player::get_current() == nullptr) {
        return;
    }
    if (const engine::Ref<Character> character = owner->GetComponent<Character>()) {
        character->StopCoroutine(routine);
    }
}

engine::Ref<engine::GameObject> EntranceBehaviour::GetTarget() const {
    return GetController().get_Target();
}

bool EntranceBehaviour::CanStart() {
    if (settings->once && hasRun) {
        return false;
    }
    if (GetCharacter().get_IsBusy()) {
        return false;
    }
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return false;
    }
    return PassesConditionAndRange(*settings, unitTarget);
}

void EntranceBehaviour::Start() {
    Character& character = GetCharacter();
    // A restart stops the earlier script first, so two never drive the unit at once.
    if (routine) {
        character.StopCoroutine(routine);
    }
    // Assigned before starting: a script that ends at once, as for a dead character, clears
    // `routine` itself and `IsFinished` then holds.
    routine = RunScript(settings->script);
    character.StartCoroutine(routine);
    if (!settings->hiddenStart) {
        hasRun = true;
        return;
    }
    engine::CheckNotNull(settings->startPoint, "EntranceSettings.startPoint");
    const float yaw = settings->startPoint->get_eulerAngles().y;
    // A yaw of 0 faces the unit right; 180 is not below 90 and faces it left.
    character.SetFacing(engine::Mathf::Abs(yaw) < 90.0f, false);
    GlideToStart(character);
    character.SetComponentEnabled(false);
    character.SetCollisionsEnabled(false);
    hasRun = true;
}

void EntranceBehaviour::GlideToStart(Character& character) {
    engine::CheckNotNull(settings->startPoint, "EntranceSettings.startPoint");
    const engine::Vector3 at = settings->startPoint->get_position();
    character.GlideTo(false, at.x, at.y, at.z, settings->moveSeconds);
    // Marks the unit as held, so that `Stop` releases it even after the script has ended.
    hiddenActive = true;
}

void EntranceBehaviour::Release(Character& character) {
    character.EndScriptedMotion();
    character.SetComponentEnabled(true);
    character.SetCollisionsEnabled(true);
    hiddenActive = false;
}

engine::Routine EntranceBehaviour::RunScript(std::string script) {
    const engine::Ref<Character> c(&GetCharacter());
    const std::vector<std::string> steps = engine::Split(script, ',');
    for (size_t index = 0;; ++index) {
        // Death is looked at only between steps, so a wait in progress runs out first. Clearing
        // `routine` is what ends the behaviour; `hiddenActive` stays as it is for `Stop`.
        if (index >= steps.size() || c->get_IsDead()) {
            routine = engine::Routine();
            co_return;
        }
        const std::string& s = steps[index];
        float seconds = 0.0f;
        // Numbers are tried first, so a clip with a numeric name cannot be played. The script
        // "1.5,Show,Wave" waits 1.5 seconds, releases a hidden unit, then plays Wave if its clip
        // is overridden.
        if (engine::NumberText::TryParseFloat(s, seconds)) {
            co_yield engine::WaitForSeconds(seconds);
            continue;
        }
        if (s == kShowWord) {
            if (settings->hiddenStart) {
                Release(*c);
            }
            continue;
        }
        engine::CheckNotNull(c->animator, "Character.animator");
        const engine::Ref<engine::AnimatorOverrideController> overrides =
            c->animator->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
        // A step without an overriding clip is passed over at once, with no wait.
        if (!CommonUtils::IsClipOverridden(overrides, s, false)) {
            continue;
        }
        c->PlayAnimation(s);
        co_yield WaitForNextTick();
        OnAnimationStepStarted();
        if (settings->hiddenStart) {
            // Sets `hiddenActive` again, even when the show word came earlier.
            GlideToStart(*c);
        }
        co_yield WaitForNextTick();
        co_yield c->StartCoroutine(TickScheduler::AfterCurrentAnimation(c->animator, TickAction(), false));
    }
}

bool EntranceBehaviour::IsFinished() {
    return !routine;
}

void EntranceBehaviour::Stop() {
    Character& character = GetCharacter();
    // Read before `routine` is cleared, because the release test below still needs it.
    const bool running = static_cast<bool>(routine);
    if (running) {
        character.StopCoroutine(routine);
        routine = engine::Routine();
    }
    // Also without a running script: one that ended before its show word left the unit held.
    if ((running && settings->hiddenStart) || hiddenActive) {
        Release(character);
    }
}

void EntranceBehaviour::Reset() {
    hasRun = false;
    settings->script = savedScript;
    BehaviourBase::Reset();
}

void EntranceBehaviour::HandleEvent(const std::string& eventName) {
    if (eventName != SharedNames::kHurtName) {
        return;
    }
    if (!IsOwnerDead()) {
        // `Stop` is virtual, so a subclass also undoes its own hiding when the unit is hurt.
        Stop();
    }
}

void EntranceBehaviour::OnAnimationStepStarted() {}

}  // namespace game
