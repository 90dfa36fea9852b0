// GrabZone: a trigger area that catches the characters touching it and holds them at a holder transform.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "game/characters/TriggerContactHelper.h"

namespace engine {
class Collider2D;
class Transform;
}  // namespace engine

namespace game {

/// Contacts come from its `TriggerContactHelper` on the tick clock. A collider is handled at most once
/// per activation of the zone: `Grabbed` is forgotten only when the zone's collider is switched off,
/// which also lets every held living character go. A target that could not be caught (immune, guarding,
/// armoured) is not remembered and can be caught on a later entry. Main thread only.
class GrabZone : public engine::MonoBehaviour {
    ENGINE_TYPE(GrabZone, engine::MonoBehaviour, "Characters.GrabZone")

public:
    /// The first part of a release event's text ("release,x,y").
    static constexpr const char* kReleaseWord = "release";

    engine::Ref<engine::Transform> Holder;
    bool PlayAttachTrigger = true;
    bool ColliderWasEnabled = false;
    std::vector<engine::Ref<engine::Collider2D>> Grabbed;
    std::string ObjectKey;
    std::unique_ptr<TriggerContactHelper> Contacts;

    GrabZone();
    ~GrabZone() override;

    static void Reflect(engine::Reflector<GrabZone>& v);

    /// Needs a `Collider2D` on the object.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    /// The contacts; a collider switched off since the last tick lets every held living character go.
    void OnTick(float seconds);
    /// Catches `other`'s character unless it is friendly, cannot be hit, is hit-immune, guards or is
    /// armoured; a dead one is only remembered.
    void OnContactEnter(const engine::Ref<engine::Collider2D>& other);

    /// Lets the characters under `Holder` go (all with `force`, else the living attached ones) at
    /// (speedX, speedY) world units per second.
    void ReleaseAll(bool force, float speedX, float speedY);
    /// Every held living character goes at speed 0 (a message entry).
    void ReleaseAllIdle();
    /// An animation event "release,x,y" lets go at (x, y); any other text does nothing.
    void ReleaseOnEvent(const std::string& text);

private:
    engine::Ref<engine::Collider2D> collider;
};

}  // namespace game
