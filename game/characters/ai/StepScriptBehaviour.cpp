// The step-script behaviour: its gates, the script coroutine and the ledge recovery.
#include "game/characters/ai/StepScriptBehaviour.h"

#include <utility>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Arithmetic.h"
#include "engine/base/NumberText.h"
#include "engine/base/Text.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/object/Variant.h"
#include "engine/physics/Collider2D.h"
#include "engine/runtime/CustomYieldInstruction.h"
#include "engine/runtime/Player.h"
#include "engine/system/Debug.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/FixedMath.h"
#include "game/core/SharedNames.h"
#include "game/core/TickScheduler.h"
#include "game/core/WaitForNextTick.h"

namespace game {

namespace {

// Runs a unit's scripted moves as coroutines on its `Character`, one `ScriptRun` per script in the
// shared list `scripts`; the behaviour is finished when that list is empty. `CanStart` checks the
// gates, `Start` launches the entry's steps and sets the cooldown, and a wait step can launch
// further scripts beside its own. `Tick` watches the ground and turns to recovery at a ledge. A
// run's `stopped` flag tells its coroutine to leave the behaviour alone, so it must be set before
// the coroutine is stopped.
TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

/// `step` without its first character (an ASCII bracket) and its last one.
std::string Inner(const std::string& step) {
    // "[Go:a]" has six bytes, so `end` is 5 and the result is "Go:a". A lone bracket gives an
    // empty string.
    if (step.size() < 2) {
        return {};
    }
    size_t end = step.size() - 1;
    // In UTF-8 a closing character may take several bytes. The bound keeps `end` at 1 or more, so
    // the length passed to `substr` cannot go below zero.
    while (end > 1 && (static_cast<unsigned char>(step[end]) & 0xC0u) == 0x80u) {
        --end;  // a continuation byte: the last character starts earlier
    }
    return step.substr(1, end - 1);
}

bool InRange(float value, const engine::Vector2& range) {
    // Both ends count as inside; a range whose x exceeds its y lets nothing through.
    return value >= range.x && value <= range.y;
}

/// Takes its run out of the behaviour's list when the script's frame goes, however the script ended (a
/// step that raised included), so a failed script does not keep the behaviour running for good. A
/// stopped run's behaviour may be gone and has taken the run out itself.
struct ScriptEnd {
    std::vector<std::shared_ptr<StepScriptBehaviour::ScriptRun>>& scripts;
    std::shared_ptr<StepScriptBehaviour::ScriptRun> run;

    ScriptEnd(std::vector<std::shared_ptr<StepScriptBehaviour::ScriptRun>>& list,
              std::shared_ptr<StepScriptBehaviour::ScriptRun> ending)
        : scripts(list), run(std::move(ending)) {}
    ScriptEnd(const ScriptEnd&) = delete;
    ScriptEnd& operator=(const ScriptEnd&) = delete;
    ~ScriptEnd() {
        // `scripts` refers to a member of the behaviour, so it may be touched only while the run
        // is not stopped.
        if (!run->stopped) {
            std::erase(scripts, run);
        }
    }
};

/// The engine's one-tick wait then the current animation, on `character`.
engine::Coroutine AwaitCurrentAnimation(Character& character, const engine::Ref<engine::Animator>& animator) {
    return character.StartCoroutine(TickScheduler::AfterCurrentAnimation(animator, TickAction(), false));
}

}  // namespace

StepScriptBehaviour::StepScriptBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = false;
    settings = SettingsRef<ActionTable>::Lookup(GetController(), &BehaviourController::stepSettings,
                                                "stepSettings", name, "StepScriptBehaviour");
    nextStartTick = 0;
    // Converted once, in the same fixed ticks that `Tick` adds up in `recoveryAccumulator`.
    recoveryLimit = Clock().SecondsToFixedTicks(recoverySeconds);
}

StepScriptBehaviour::~StepScriptBehaviour() {
    for (const std::shared_ptr<ScriptRun>& run : scripts) {
        // Flagged before the early return below, so a script frame that goes later does not reach
        // into this object, even when no coroutine is stopped here.
        run->stopped = true;
    }
    if (scripts.empty() || !owner || engine::Player::get_current() == nullptr) {
        return;
    }
    if (const engine::Ref<Character> character = owner->GetComponent<Character>()) {
        for (const std::shared_ptr<ScriptRun>& run : scripts) {
            character->StopCoroutine(run->routine);
        }
    }
}

engine::Ref<engine::GameObject> StepScriptBehaviour::GetTarget() const {
    return GetController().get_Target();
}

void StepScriptBehaviour::ExecuteCommand(const std::string& command) {
    const bool walk = command == kWalkWord || command == kSecondWalkWord;
    // Other words, the empty one included, do nothing, so callers can pass whatever step came
    // before.
    if (!walk && command != kBackAwayWord) {
        return;
    }
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return;
    }
    Character& character = GetCharacter();
    const bool toRight =
        unitTarget->get_transform()->get_position().x - owner->get_transform()->get_position().x > 0.0f;
    if (walk) {
        character.SetMoving(true);
    } else {
        character.SetBackingAway(true, false);
    }
    // Backing away also faces the target; only the movement differs from walking.
    character.SetFacing(toRight, false);
}

bool StepScriptBehaviour::CanStart() {
    const ActionTable& entry = *settings;
    TickScheduler& clock = Clock();
    if (entry.once && hasRun) {
        return false;
    }
    // Before `nextStartTick` the cooldown still runs; at that tick itself a start is allowed.
    if (clock.get_CurrentTick() < nextStartTick || !GetController().alerted) {
        return false;
    }
    Character& character = GetCharacter();
    if (character.get_IsBusy() && !entry.allowWhileBusy) {
        return false;
    }
    const engine::Ref<engine::GameObject> unitTarget = GetTarget();
    if (!unitTarget) {
        return false;
    }
    // Mode 1 needs the unit in the air and mode 0 needs it on the ground; other values set no
    // limit.
    if ((entry.groundMode == 1 && character.get_IsGrounded()) ||
        (entry.groundMode == 0 && !character.get_IsGrounded())) {
        return false;
    }
    // Includes the chance draw, so a draw is made only once the gates above have passed. The
    // health ranges are tested after it.
    if (!PassesConditionAndRange(entry, unitTarget)) {
        return false;
    }
    const engine::Ref<Vitals> own = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(own, "Vitals");
    if (!InRange(own->GetHealthFraction(), entry.ownHealthRange)) {
        return false;
    }
    const engine::Ref<Vitals> other = unitTarget->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(other, "target Vitals");
    return InRange(other->GetHealthFraction(), entry.targetHealthRange);
}

void StepScriptBehaviour::Start() {
    Character& character = GetCharacter();
    // Ends runs left from before, so the new script does not share the unit with them.
    Stop();
    StartScript(settings->steps, character);
    TickScheduler& clock = Clock();
    const engine::Vector2 cooldown = settings->cooldownRange;
    // The cooldown counts from the start of the script, not its end: started at tick 1000 with a
    // draw worth 120 ticks, the next start is possible from tick 1120.
    nextStartTick = engine::WrapAdd(clock.get_CurrentTick(),
                                    clock.SecondsToTicks(FixedMath::RandomRange(cooldown.x, cooldown.y)));
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->DisableGuard();
    hasRun = true;
    recovering = false;
    recoveryAccumulator = 0;
}

void StepScriptBehaviour::StartScript(const std::string& script, Character& character) {
    auto run = std::make_shared<ScriptRun>();
    // The coroutine needs its own run to check `stopped`, so the run is created first and gets its
    // routine afterwards.
    run->routine = RunScript(script, run);
    // Listed before it is started, because the first steps may run inside `StartCoroutine`. A
    // script that ends there must find its run in the list to take it out.
    scripts.push_back(run);
    character.StartCoroutine(run->routine);
}

bool StepScriptBehaviour::IsFinished() {
    return scripts.empty();
}

void StepScriptBehaviour::Stop() {
    if (scripts.empty()) {
        return;
    }
    // Taken out first: stopping a script runs no game code, but the list must not change under the loop.
    const std::vector<std::shared_ptr<ScriptRun>> running = std::move(scripts);
    // A moved-from vector has no guaranteed content, and `IsFinished` relies on this one being
    // empty.
    scripts.clear();
    Character& character = GetCharacter();
    for (const std::shared_ptr<ScriptRun>& run : running) {
        // Set before the coroutine is stopped, so that its `ScriptEnd` leaves the list alone.
        run->stopped = true;
        character.StopCoroutine(run->routine);
    }
}

void StepScriptBehaviour::Reset() {
    nextStartTick = 0;
    hasRun = false;
    BehaviourBase::Reset();
}

void StepScriptBehaviour::HandleEvent(const std::string& eventName) {
    if (eventName != SharedNames::kHurtName) {
        return;
    }
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    // A hurt unit plays on while its armor or boost is active; a dead one is left to the script's
    // own death check.
    if (!vitals->Dead && !vitals->get_IsArmorActive() && !vitals->get_IsBoostActive()) {
        Stop();
    }
}

void StepScriptBehaviour::Tick(float seconds) {
    TickScheduler& clock = Clock();
    Character& character = GetCharacter();
    const engine::Vector3 o = owner->get_transform()->get_position();
    // Once begun, recovery lasts until the next `Start`. Each tick the unit walks and jumps toward
    // its target, and passing the time limit stops the scripts, which finishes the behaviour.
    if (recovering) {
        recoveryAccumulator = engine::WrapAdd(recoveryAccumulator, clock.SecondsToFixedTicks(seconds));
        if (const engine::Ref<engine::GameObject> unitTarget = GetTarget()) {
            character.SetMoving(true);
            character.SetFacing(unitTarget->get_transform()->get_position().x - o.x > 0.0f, false);
            character.Jump();
        }
        if (recoveryAccumulator > recoveryLimit) {
            Stop();
            recoveryAccumulator = 0;
        }
        return;
    }
    if (character.initialBoolA) {
        return;
    }
    engine::CheckNotNull(character.bodyCollider, "Character.bodyCollider");
    const float width = character.bodyCollider->get_bounds().get_size().x;
    // Ahead of the facing, or behind it while backing away.
    const bool towardLeft = character.get_FacingLeft() != character.get_IsBackingAway();
    // Facing left while advancing probes left; facing left while backing away probes right. The
    // distance is one body width.
    const float probeX = towardLeft ? o.x - width : o.x + width;
    engine::Vector3 ground;
    const engine::Ref<engine::GameObject> hit =
        CommonUtils::ProbeGround(engine::Vector3(probeX, o.y, o.z), false, ground);
    // The height difference counts both upward and downward. With `jumpHeight` 2 the limit is 4,
    // so ground 5 below starts recovery and ground 3 below does not. The recovery moves begin on
    // the next tick.
    if (!hit || engine::Mathf::Abs(ground.y - o.y) > 2.0f * GetController().jumpHeight) {
        recovering = true;
        recoveryAccumulator = 0;
    }
}

std::vector<std::string> StepScriptBehaviour::CheckedSteps(const std::string& script) const {
    std::vector<std::string> steps = engine::Split(script, ',');
    std::vector<std::string> kept;
    kept.reserve(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& step = steps[i];
        const char* fault = nullptr;
        // Tested first, since the other two tests read the step's first character.
        if (step.empty()) {
            fault = "an empty step";
        } else if (step[0] == '(' && engine::Split(Inner(step), ':').size() < 2) {
            // `RunScript` reads the second part of a wait without a check, so a step such as "(x)"
            // must be dropped here.
            fault = "a wait needs a word and an entry name";
        } else if (step[0] == '[' && engine::Trim(engine::Split(Inner(step), ':')[0]).empty()) {
            fault = "a message needs a method name";
        }
        if (fault == nullptr) {
            kept.push_back(step);
            continue;
        }
        // The index is the step's place in the written script, not in the kept list. The remaining
        // steps still run.
        engine::Debug::LogError("StepScriptBehaviour::CheckedSteps: '" + owner->get_name() + "' entry '" +
                                name + "' skips step " + engine::NumberText::Format(static_cast<int32_t>(i)) +
                                " ('" + step + "'): " + fault);
    }
    return kept;
}

engine::Routine StepScriptBehaviour::RunScript(std::string script, std::shared_ptr<ScriptRun> run) {
    // Declared first, so it also covers an error raised while the steps are prepared.
    const ScriptEnd end{scripts, run};
    std::string previous;
    const engine::Ref<Character> c(&GetCharacter());
    const std::vector<std::string> steps = CheckedSteps(script);
    const engine::Ref<engine::Animator> a = c->GetComponent<engine::Animator>();
    for (size_t index = 0;; ++index) {
        if (index >= steps.size() || c->get_IsDead()) {
            // `ScriptEnd` erases again when the frame goes; by then the run is no longer listed
            // and nothing happens.
            std::erase(scripts, run);
            co_return;
        }
        const std::string& s = steps[index];
        float value = 0.0f;
        // The order of the tests decides what a step means: fixed words, then numbers, then
        // brackets, and only what is left over is taken as a move name.
        if (s == kStopWord) {
            c->PlayAnimation(kIdleState);
            c->SetMoving(false);
            c->SetBackingAway(false, true);
        } else if (s == kJumpWord) {
            c->Jump();
        } else if (s == kExtraWord) {
            c->SetMoving(false);
            c->FireExtraTrigger();
            co_yield WaitForNextTick();
            co_yield AwaitCurrentAnimation(*c, a);
        } else if (s == kGroundWord) {
            c->GroundAction();
            co_yield WaitForNextTick();
            co_yield AwaitCurrentAnimation(*c, a);
        } else if (s == kEscapeWord) {
            // A refused escape falls back to the ground action, so there is an animation to wait
            // for either way.
            if (!c->TryEscape()) {
                c->GroundAction();
            }
            co_yield WaitForNextTick();
            co_yield AwaitCurrentAnimation(*c, a);
        } else if (s == kBoostWord) {
            c->TryActivateBoost();
        } else if (s == kBackAwayWord || s == kWalkWord || s == kSecondWalkWord) {
            ExecuteCommand(s);
        } else if (engine::NumberText::TryParseFloat(s, value)) {
            // Repeats a walk or back-away word that came just before, turning the unit toward
            // where the target is now. A second number in a row repeats nothing, because
            // `previous` then holds the first number.
            ExecuteCommand(previous);
            co_yield engine::WaitForSeconds(value);
        } else if (s[0] == '(') {
            const std::vector<std::string> parts = engine::Split(Inner(s), ':');
            if (parts[0] == kWaitWord) {
                const std::string entryName = parts[1];
                // The target is fixed when the wait begins, while the movement command in the
                // predicate looks up the current one.
                const engine::Ref<engine::GameObject> waitTarget = GetTarget();
                const int32_t startTick = Clock().get_CurrentTick();
                // Named, not a temporary of the yield: the predicate must outlive the suspension.
                const auto holds = std::make_shared<engine::WaitUntil>(
                    [this, run, entryName, waitTarget, startTick, previous] {
                        // Comes before any use of `this`, as a stopped run's behaviour may be
                        // gone.
                        if (run->stopped) {
                            return false;
                        }
                        // Given again on each evaluation, so the unit keeps turning toward a
                        // moving target while it waits.
                        ExecuteCommand(previous);
                        const ActionTable& entry = *settings;
                        TickScheduler& clock = Clock();
                        // The wait ends when the named entry holds or its time has passed. The
                        // comparison is strict: for a limit of 60 ticks from tick 100, tick 160
                        // still waits and 161 ends it.
                        return entry.TryInvoke(entryName, owner, waitTarget) ||
                               clock.SecondsToTicks(entry.GetSeconds(entryName)) <
                                   engine::WrapSub(clock.get_CurrentTick(), startTick);
                    });
                co_yield holds;
                // Runs after a timeout too. The new script is not waited for: both go on side by
                // side, and the behaviour finishes only when each has ended.
                StartScript(settings->GetText(entryName), *c);
                if (run->stopped) {
                    co_return;  // the new script's first steps stopped this one
                }
            }
        } else if (s[0] == '[') {
            const std::vector<std::string> parts = engine::Split(Inner(s), ':');
            std::string argument;
            for (size_t i = 1; i < parts.size(); ++i) {
                // Commas already separate steps, so colons stand in for them inside a message:
                // "[Hit:a:b]" sends "a,b" to Hit, and "[Hit]" sends an empty text.
                argument += (i > 1 ? "," : "") + parts[i];
            }
            const engine::Variant args[] = {engine::Variant(std::move(argument))};
            CommonUtils::BroadcastRecursiveFrom(c, parts[0], args);
            if (run->stopped) {
                co_return;  // a receiver stopped the script, and the behaviour may be gone
            }
        } else {
            const engine::Ref<engine::AnimatorOverrideController> overrides =
                a->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
            // The last argument tells whether the unit is in the air. A move without an overriding
            // clip is skipped with no wait.
            if (CommonUtils::IsClipOverridden(overrides, s, !c->get_IsGrounded())) {
                c->PlayMove(s);
                co_yield AwaitCurrentAnimation(*c, a);
            }
        }
        // Set after each step that runs to its end, so a movement word carries over only to the
        // step right after it.
        previous = s;
    }
}

}  // namespace game
