// TriggerBase: the base of every trigger volume of a level: contacts on the tick clock, who may fire it,
// the trigger modes with their cooldowns, and the firing hook subclasses act in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/object/MonoBehaviour.h"
#include "engine/object/ObjectId.h"

namespace engine {
class Collider2D;
}

namespace game {

class TriggerContactHelper;

/// Everything runs inside the tick under the trigger's object key, so triggers fire in the same order on
/// every device; cooldowns count ticks. An object without a `Collider2D` fires only when code calls
/// `Fire`. Main thread only.
class TriggerBase : public engine::MonoBehaviour {
    ENGINE_TYPE(TriggerBase, engine::MonoBehaviour, "Levels.TriggerBase")

public:
    /// 0 once, 1 once per firing object, 2 one cooldown for all, 3 a cooldown per firing object; any other
    /// value: no limit.
    int32_t triggerMode = 0;
    float cooldownSeconds = 0.5f;
    /// Mode 2: the first tick it may fire again.
    int32_t nextAllowedTick = 0;
    /// Who may fire it by contact: 0 the player tag, 1 the enemy tag, 2 anybody, 3 a tag other than the
    /// trigger's own, 4 and 5 nobody.
    int32_t activation = 0;
    bool fired = false;
    /// Modes 1 and 3: per firing object, the first tick it may fire again (looked up, never walked).
    std::unordered_map<engine::ObjectId, int32_t> nextTickByObject;
    std::string objectKey;
    /// Null when the object has no 2D collider.
    std::unique_ptr<TriggerContactHelper> contacts;

    TriggerBase();
    ~TriggerBase() override;

    static void Reflect(engine::Reflector<TriggerBase>& v);

    /// Switches off the animators below (the clock steps them), builds the contact tracking, resets,
    /// takes the object key.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Overridable operations, in slot order.
    virtual void OnAwake() {}
    virtual void OnEnabled() {}
    virtual void OnDisabled() {}
    void Start() override {}
    /// Forgets every firing (then `OnReset`); subclasses call it first.
    virtual void Reset();
    virtual void OnReset() {}
    /// Where subclasses act; `obj` may be null.
    virtual void OnFire(const engine::Ref<engine::GameObject>& obj) { (void)obj; }
    virtual void OnTick(float seconds) { (void)seconds; }
    virtual bool Accepts(const engine::Ref<engine::Collider2D>& other) {
        (void)other;
        return true;
    }

    /// Fires for `obj` (may be null) without testing the gate: callers test first.
    void Fire(const engine::Ref<engine::GameObject>& obj);
    /// The trigger-mode gate at the current tick.
    bool CanFire(const engine::Ref<engine::GameObject>& obj) const;
    /// The whole contact test: the gate, spawn-tag links, tags by activation, `Accepts`.
    bool ShouldFire(const engine::Ref<engine::Collider2D>& other);
    void OnContact(const engine::Ref<engine::Collider2D>& other);
    /// The tick handler: contacts, then `OnTick`.
    void TickUpdate(float seconds);
    /// `Reset`, reached by name.
    void Rearm() { Reset(); }
};

}  // namespace game
