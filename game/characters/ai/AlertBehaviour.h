// AlertBehaviour: how a unit notices its target: it plays its alert animation, then marks its controller
// alerted, which the hostile behaviours wait for.
#pragma once

#include "engine/runtime/Routine.h"
#include "game/characters/ai/BehaviourBase.h"
#include "game/characters/ai/SettingsRef.h"

namespace game {

/// Not interruptible: once selected it runs until the controller is alerted. Being hurt alerts the unit
/// at once (the hurt event reaches every behaviour, so also an idle unit hurt from afar).
class AlertBehaviour : public BehaviourBase {
public:
    /// The animator state the unit plays, also the base clip an override controller must replace for the
    /// animation to play at all.
    static constexpr const char* kAlertAnimation = "Alert";
    /// Broadcast (no arguments) to the unit and its active children when it becomes alerted.
    static constexpr const char* kAlertedMessage = "OnAlerted";

    /// A name without a `baseSettings` entry raises `NullReferenceError` naming it.
    AlertBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName);

    /// The controller's target.
    engine::Ref<engine::GameObject> GetTarget() const;
    /// Marks the controller alerted and broadcasts `kAlertedMessage`; nothing when it already is.
    void Finish();

    /// A target, not yet alerted, and the fixed-point range and chance test (no condition applies).
    bool CanStart() override;
    /// (Re)starts the alert sequence on the controller. Without an overridden alert clip the unit is
    /// alerted at once; otherwise it plays the animation, waits 5 ticks and then the longest current state
    /// of its animator layers (seconds of scaled time), then is alerted. A unit dead when the sequence
    /// begins is not alerted by it.
    void Start() override;
    bool IsFinished() override;
    void Stop() override;
    /// Also stops a running sequence, so it cannot alert a unit that was just reset.
    void Reset() override;
    /// The hurt event alerts the unit and, unless its `Vitals` is dead, stops the sequence.
    void HandleEvent(const std::string& eventName) override;

    SettingsRef<BehaviourSettings> settings;
    /// The running alert sequence (null: none).
    engine::Routine routine;

private:
    engine::Routine Sequence();
};

}  // namespace game
