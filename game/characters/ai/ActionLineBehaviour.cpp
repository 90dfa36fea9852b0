// The action-line behaviour and its sequence.
#include "game/characters/ai/ActionLineBehaviour.h"

#include <memory>
#include <utility>

#include "engine/base/Arithmetic.h"
#include "engine/base/Text.h"
#include "engine/object/Transform.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "engine/system/Debug.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "game/core/SharedNames.h"
#include "game/core/TickScheduler.h"
#include "game/core/WaitForTicks.h"

namespace game {

namespace {

// Plays one randomly drawn line of actions against the controller's target, then holds the unit
// back for a random cooldown. CanStart applies the gates, Start splits the drawn line and hands a
// coroutine to the controller, and IsFinished only looks at whether the routine handle is set.
// Sequence clears that handle when it runs out and Stop clears it when the run is cut short, so
// either path ends the behaviour. The cooldown is kept in scheduler ticks, read through this
// helper, which requires a TickScheduler instance.
TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

}  // namespace

ActionLineBehaviour::ActionLineBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = false;
    settings = SettingsRef<ActionLineSettings>::Lookup(GetController(), &BehaviourController::lineSettings,
                                                       "lineSettings", name, "ActionLineBehaviour");
}

engine::Ref<engine::GameObject> ActionLineBehaviour::GetTarget() const {
    return GetController().get_Target();
}

bool ActionLineBehaviour::HasLines() {
    if (!settings->lines.empty()) {
        return true;
    }
    // The flag lasts as long as the behaviour object and Reset leaves it set, so repeated CanStart
    // calls log the error once.
    if (!reportedNoLines) {
        reportedNoLines = true;
        engine::Debug::LogError("ActionLineBehaviour::HasLines: '" + owner->get_name() + "' entry '" + name +
                                "' has no lines; it never starts");
    }
    return false;
}

bool ActionLineBehaviour::CanStart() {
    if (!HasLines()) {
        return false;
    }
    // With nextStartTick at 160, tick 160 is still refused and 161 is the first tick accepted.
    if (nextStartTick >= Clock().get_CurrentTick()) {
        return false;
    }
    if (!GetController().alerted || GetCharacter().get_IsBusy()) {
        return false;
    }
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return false;
    }
    // The chance test sits behind the other gates, so it is not reached while one of them refuses.
    return PassesConditionAndRange(*settings, unitTarget);
}

void ActionLineBehaviour::Start() {
    const std::vector<std::string>& lines = settings->lines;
    // Drawn even without lines (an empty range draws nothing from the generator), as every peer does.
    const int32_t line = FixedMath::RandomInt(0, static_cast<int32_t>(lines.size()));
    // This must come before the indexing below, which would read out of bounds on an empty list.
    if (!HasLines()) {
        return;
    }
    std::vector<std::string> actions = engine::Split(lines[static_cast<size_t>(line)], ',');
    BehaviourController& controller = GetController();
    if (routine) {
        controller.StopCoroutine(routine);
    }
    // Stored before the controller starts it, so even a sequence that ends in its very first step
    // leaves the handle null and IsFinished true.
    routine = Sequence(std::move(actions));
    controller.StartCoroutine(routine);
    TickScheduler& clock = Clock();
    const float cooldown = FixedMath::RandomRange(settings->cooldownMin, settings->cooldownMax);
    // The sum wraps on overflow instead of being undefined. Because the cooldown runs alongside
    // the sequence, a line that outlasts it can be followed by another start without further
    // waiting.
    nextStartTick = engine::WrapAdd(clock.get_CurrentTick(), clock.SecondsToTicks(cooldown));
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->DisableGuard();
}

// The list is taken by value because the coroutine outlives the local vector in Start; a reference
// would dangle after the first yield.
engine::Routine ActionLineBehaviour::Sequence(std::vector<std::string> actions) {
    for (const std::string& action : actions) {
        // Fetched anew for each action, so a target lost mid-line ends the run before the next
        // action, and the break still reaches the clearing of the handle.
        const engine::Ref<engine::GameObject> unitTarget = GetTarget();
        if (!unitTarget) {
            break;
        }
        const engine::Ref<Character> character(&GetCharacter());
        character->SetQueuedAnimation(action);
        character->PrimaryAction();
        if (!character->keepFacingInActions) {
            character->ApplyFacing(unitTarget->get_transform()->get_position().x -
                                       owner->get_transform()->get_position().x >
                                   0.0f);
        }
        // The attack lock is first polled after these ticks; polled at once, a lock not yet taken
        // would let the next action through.
        co_yield WaitForTicks(5);
        const auto locked =
            std::make_shared<engine::WaitWhile>([character] { return character->get_IsAttackLocked(); });
        co_yield locked;
    }
    routine = engine::Routine();
}

bool ActionLineBehaviour::IsFinished() {
    return !routine;
}

void ActionLineBehaviour::Stop() {
    if (routine) {
        GetController().StopCoroutine(routine);
        // A stopped coroutine never reaches the last line of Sequence, so the handle has to be
        // cleared here or IsFinished would stay false.
        routine = engine::Routine();
    }
}

void ActionLineBehaviour::Reset() {
    nextStartTick = 0;
    BehaviourBase::Reset();
}

void ActionLineBehaviour::HandleEvent(const std::string& eventName) {
    if (eventName != SharedNames::kHurtName) {
        return;
    }
    if (!IsOwnerDead()) {
        Stop();
    }
}

}  // namespace game
