// ActionLineBehaviour: an alerted unit's simple attack pattern: a random line of actions played one after
// the other against its target, then a random cooldown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/runtime/Routine.h"
#include "game/characters/ai/ActionLineSettings.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Not interruptible. `Start` draws a line (one `RandomInt`), starts its sequence on the controller and
/// then draws the cooldown (one `RandomRange`), counted from the starting tick. Each action is queued as
/// the character's primary animation and played through its primary action; the unit turns toward the
/// target (unless the character keeps its facing in actions), then waits 5 ticks and while the attack
/// lock holds. A missing target ends the sequence; a hurt stops it unless the unit is dead.
class ActionLineBehaviour : public BehaviourBase {
public:
    /// A name without a `lineSettings` entry raises `NullReferenceError` naming it.
    ActionLineBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);

    /// The controller's target.
    engine::Ref<engine::GameObject> GetTarget() const;

    /// Lines to draw from, the cooldown over (strictly after `nextStartTick`), alerted, not busy, a
    /// target, the condition (when set), then the fixed-point range and chance test. An entry without
    /// lines never starts (logged once).
    bool CanStart() override;
    /// Started without lines (by a switch or an order) it draws the line index, logs once and plays
    /// nothing.
    void Start() override;
    bool IsFinished() override;
    void Stop() override;
    /// Clears the cooldown.
    void Reset() override;
    /// The hurt event stops the sequence unless the unit's `Vitals` is dead.
    void HandleEvent(const std::string& eventName) override;

    /// The running sequence (null: none), on the controller.
    engine::Routine routine;
    /// The behaviour may start again only on a later tick.
    int32_t nextStartTick = 0;
    SettingsRef<ActionLineSettings> settings;

private:
    engine::Routine Sequence(std::vector<std::string> actions);
    /// False, with one log line per behaviour, when the entry has no lines.
    bool HasLines();

    bool reportedNoLines = false;
};

}  // namespace game
