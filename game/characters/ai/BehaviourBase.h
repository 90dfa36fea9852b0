// BehaviourBase: one behaviour of a unit's AI, owned by the unit's behaviour controller.
#pragma once

#include <cstdint>
#include <string>

#include "engine/object/GameObject.h"

namespace game {

class BehaviourController;
struct BehaviourSettings;
class Character;

/// A plain object built by `BehaviourController::CreateBehaviour` for a definition or an order; it lives
/// as long as the controller or the order. The controller calls `CanStart` to select it, `Start` when it
/// becomes current, `Tick` once per tick while current, `IsFinished` after each tick, `Stop` when it stops
/// being current, `Reset` after the controller is reset, and hands events to every behaviour
/// (`HandleEvent`) and to the current one (`HandleEventAsCurrent`). Main thread only.
class BehaviourBase {
public:
    /// Requires a `BehaviourController` on `owner` (else `NullReferenceError`); `savedChance` = the
    /// chance of the first `baseSettings` entry named `name`, 0 without one.
    BehaviourBase(engine::Ref<engine::GameObject> unit, std::string settingsName);
    virtual ~BehaviourBase();
    BehaviourBase(const BehaviourBase&) = delete;
    BehaviourBase& operator=(const BehaviourBase&) = delete;

    // Overridable operations, in slot order.
    /// Base: false.
    virtual bool CanStart();
    virtual void Start();
    /// `seconds` is the tick length, not scaled by slow motion.
    virtual void Tick(float seconds);
    /// Base: true.
    virtual bool IsFinished();
    virtual void Stop();
    /// Puts back the chance saved at construction into the first `baseSettings` entry of the name
    /// (undoing `BehaviourController::SetChanceByName`); nothing without such an entry. Overrides call it
    /// after their own work.
    virtual void Reset();
    virtual void HandleEvent(const std::string& eventName);
    virtual void HandleEventAsCurrent(const std::string& eventName);

    /// The unit.
    engine::Ref<engine::GameObject> owner;
    /// While set, the controller's decision timer may replace the behaviour while it is current.
    bool interruptible = false;
    /// The settings entry's name.
    std::string name;
    float savedChance = 0.0f;

protected:
    /// The owner's controller; `NullReferenceError` when it has none.
    BehaviourController& GetController() const;
    /// The owner's character; `NullReferenceError` when it has none.
    Character& GetCharacter() const;
    /// |target's simulated position - owner's| per axis, in thousandths (wrapping).
    void FixedDistances(const engine::Ref<engine::GameObject>& target, int32_t& dx, int32_t& dy) const;
    /// |target's transform position - owner's| per axis, in world units.
    void FloatDistances(const engine::Ref<engine::GameObject>& target, float& dx, float& dy) const;
    /// The start tests most behaviours end with: the settings' condition (when set) for (owner, target),
    /// then the fixed-point range and chance test on the distances to `target`.
    bool PassesConditionAndRange(const BehaviourSettings& settings,
                                 const engine::Ref<engine::GameObject>& target) const;
    /// The `Dead` flag of the owner's `Vitals` (found in its children); `NullReferenceError` without one.
    bool IsOwnerDead() const;
};

}  // namespace game
