// ChaseBehaviour: an alerted unit walks toward its target and jumps over gaps and onto steps.
#pragma once

#include <array>
#include <cstdint>

#include "engine/physics/RaycastHit2D.h"
#include "engine/runtime/Routine.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Interruptible. Runs while the target stays inside both ranges and the chance draw of every tick
/// succeeds. Each tick on which the unit is not busy it walks toward the target and looks one world unit
/// ahead: no ground there gives a single jump; ground at the target's level more than 0.5 above the
/// unit's feet gives a single jump when the target is less than `jumpHeight` higher, else a double jump
/// when that ground is below twice `jumpHeight`, else none. Each such tick replaces the running jump
/// sequence (the character refuses jumps it cannot make).
class ChaseBehaviour : public BehaviourBase {
public:
    /// A name without a `baseSettings` entry raises `NullReferenceError` naming it.
    ChaseBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);
    /// Stops a running jump sequence, which refers to this behaviour.
    ~ChaseBehaviour() override;

    /// The controller's target.
    engine::Ref<engine::GameObject> GetTarget() const;
    /// One chase step toward the target at (tx, ty, tz) (see the class comment).
    void MoveToward(float tx, float ty, float tz);

    /// Alerted, not busy, a target, the condition (when set), then the fixed-point range and chance test.
    bool CanStart() override;
    /// Lets the guard regenerate.
    void Start() override;
    void Tick(float seconds) override;
    /// No target, or the target left a range, or the chance draw failed.
    bool IsFinished() override;
    /// Stops walking and the jump sequence.
    void Stop() override;

    SettingsRef<BehaviourSettings> settings;
    /// Result buffer of the two ground rays.
    std::array<engine::RaycastHit2D, 1> hitBuffer;
    /// The running jump sequence (null: none), on the owner's character.
    engine::Routine jumpRoutine;

private:
    /// Jumps; with `mode` 2, after 5 ticks and once the jump lock is clear, jumps again.
    engine::Routine JumpSequence(int32_t mode, engine::Ref<Character> character);
    void StopJump();
};

}  // namespace game
