// StepScriptBehaviour: an attack pattern written as a small comma-separated script of steps, with start
// gates and a ledge recovery.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Routine.h"
#include "game/characters/Character.h"
#include "game/characters/ai/ActionTable.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Not interruptible. Starts once the cooldown is over (and, with `once`, only until the controller is
/// reset), when alerted, not busy (unless allowed), in the required ground state, with the condition, the
/// range and chance test and both health fractions inside their ranges. Steps, compared exactly in this
/// order: the words (stop, jump, extra trigger, ground action, escape, boost, back away, walk), a number
/// (the previous step again, then that many seconds), "(wait:<entry>)" (waits until the entry's
/// condition holds or its time is up, then runs the entry's text as a further script while this one goes
/// on), "[method:arg:...]" (sent with the arguments joined by commas to the character's object tree),
/// anything else a move played when the animator overrides its clip. Numbers are read in the invariant
/// form. While current the unit watches the ground ahead; a ledge deeper or higher than twice the jump
/// height, or none, makes it walk toward the target and jump every tick for `recoverySeconds`, then
/// stop itself.
class StepScriptBehaviour : public BehaviourBase {
public:
    // The step words.
    static constexpr const char* kStopWord = "Stop";
    static constexpr const char* kJumpWord = Character::kJumpTrigger;
    static constexpr const char* kExtraWord = Character::kExtraTrigger;
    static constexpr const char* kGroundWord = Character::kGroundTrigger;
    static constexpr const char* kEscapeWord = Character::kEscapeTrigger;
    static constexpr const char* kBoostWord = Character::kBoostTrigger;
    static constexpr const char* kBackAwayWord = Character::kBackingAwayBool;
    static constexpr const char* kWalkWord = Character::kWalkingBool;
    static constexpr const char* kSecondWalkWord = "Walk";
    /// The word of a conditional wait, "(wait:<entry>)".
    static constexpr const char* kWaitWord = "wait";
    /// The state the stop word plays.
    static constexpr const char* kIdleState = "Idle";

    /// One running script; `stopped` tells its coroutine, after a call that may reach the behaviour, that
    /// it was stopped (and the behaviour may be gone).
    struct ScriptRun {
        engine::Routine routine;
        bool stopped = false;
    };

    /// A name without a `stepSettings` entry raises `NullReferenceError` naming it.
    StepScriptBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);
    /// Stops the running scripts, which refer to this behaviour.
    ~StepScriptBehaviour() override;

    /// The controller's target.
    engine::Ref<engine::GameObject> GetTarget() const;
    /// A walk word walks toward the target, the back-away word backs away facing it; nothing else, and
    /// nothing without a target.
    void ExecuteCommand(const std::string& command);

    bool CanStart() override;
    /// Replaces the running scripts with the entry's script, draws the cooldown, lowers the guard.
    void Start() override;
    /// The ledge watch and the recovery (see the class comment).
    void Tick(float seconds) override;
    /// Until every script it started (a conditional wait's as well) has ended.
    bool IsFinished() override;
    /// Stops every running script, the outer ones first.
    void Stop() override;
    /// Clears the cooldown and `hasRun`.
    void Reset() override;
    /// The hurt event stops the scripts unless the unit is dead, armoured or boosting.
    void HandleEvent(const std::string& eventName) override;

    SettingsRef<ActionTable> settings;
    /// The running scripts in start order, on the owner's character: the one `Start` began and those its
    /// conditional waits began.
    std::vector<std::shared_ptr<ScriptRun>> scripts;
    /// The behaviour may start again on this tick or later.
    int32_t nextStartTick = 0;
    bool hasRun = false;
    float recoverySeconds = 0.7f;
    /// `recoverySeconds` in thousandths of ticks.
    int32_t recoveryLimit = 0;
    int32_t recoveryAccumulator = 0;
    bool recovering = false;

private:
    engine::Routine RunScript(std::string script, std::shared_ptr<ScriptRun> run);
    void StartScript(const std::string& script, Character& character);
    /// The steps of `script` without the malformed ones, each logged.
    std::vector<std::string> CheckedSteps(const std::string& script) const;
};

}  // namespace game
