// ApproachPlayerBehaviour: walks the unit toward the first player while that player is in range.
#pragma once

#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Targets the first player whatever the controller's target is. While current it keeps walking and
/// turning toward the player, and ends once the player leaves either range or a chance draw fails (one
/// draw per tick in range).
class ApproachPlayerBehaviour : public BehaviourBase {
public:
    /// A name without a `baseSettings` entry raises `NullReferenceError` naming it.
    ApproachPlayerBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);

    /// The first player's object (lowest slot id), null without players.
    static engine::Ref<engine::GameObject> GetTarget();

    /// A player, the settings' condition (when set) and the fixed-point range and chance test.
    bool CanStart() override;
    void Tick(float seconds) override;
    bool IsFinished() override;
    void Stop() override;

    SettingsRef<BehaviourSettings> settings;
};

}  // namespace game
