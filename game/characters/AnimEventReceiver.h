// AnimEventReceiver: answers the animation events of characters, units and effects: camera triggers and
// shakes, effects, projectiles, units and objects spawned at facing-relative offsets, sounds, messages,
// self-despawning, level-script steps and UI effects.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/physics/RaycastHit2D.h"
#include "engine/runtime/Routine.h"
#include "game/core/NamedObject.h"

namespace game {

class BallisticBody;

/// A name and an event path.
struct NamedText {
    std::string name;
    std::string value;

    static void Reflect(engine::Reflector<NamedText>& v) {
        v.field("name", &NamedText::name).field("value", &NamedText::value);
    }
};

/// Most events take one text of comma-separated parts (numbers with a decimal point, flags true/false in
/// any case). An event never fails on its text: a wrong part count, a part that does not parse, a name no
/// entry carries or a child path that is not found make it do nothing. Events that draw from the seeded
/// generator draw whatever the audio back end, so every peer draws alike. Main thread only.
class AnimEventReceiver : public engine::MonoBehaviour {
    ENGINE_TYPE(AnimEventReceiver, engine::MonoBehaviour, "Characters.AnimEventReceiver")

public:
    /// The message `BroadcastToSelf` and `BroadcastToLevel` send, with the event's text.
    static constexpr const char* kEventMessage = "OnAnimEvent";
    /// `ShowUiEffect` keywords.
    static constexpr const char* kOverlayKeyword = "overlay";
    static constexpr const char* kEffectKeyword = "effect";
    /// The layer `SpawnUnit` puts ground-bound units on.
    static constexpr const char* kGroundLayer = "Ground";

    std::vector<NamedObject> Effects;
    std::vector<NamedObject> Projectiles;
    std::vector<NamedObject> Units;
    std::vector<NamedObject> Spawnables;
    /// Values are audio clips.
    std::vector<NamedObject> Clips;
    std::vector<NamedText> FmodEvents;
    std::vector<engine::RaycastHit2D> GroundHits;

    /// The controller vibration `ShakeCamera` asks for (duration, magnitude); tests replace it.
    static void (*VibrationHook)(float duration, float magnitude);

    static void Reflect(engine::Reflector<AnimEventReceiver>& v);

    void Awake() override;

    // Event methods.
    /// The trigger on the animator of this object's camera.
    void SetCameraTrigger(const std::string& trigger);
    /// "duration,magnitude": the camera's shake, then the vibration at ten times the magnitude.
    void ShakeCamera(const std::string& text);
    /// "duration,magnitude": the shake among this object's children.
    void ShakeSelf(const std::string& text);
    /// "name,lifetime,dx,dy,flip": a pooled effect at the offset (mirrored and turned when flip and the
    /// character faces left), despawned after its lifetime.
    void SpawnEffect(const std::string& text);
    /// "name,lifetime,childPath": a pooled effect at the child's origin, despawned after its lifetime.
    void SpawnEffectOnChild(const std::string& text);
    /// "name,dx,dy,flip,vx,vy".
    void SpawnProjectileEvent(const std::string& text);
    /// The projectile at the offset (`useOffset`) or at (dx, dy) in the world, facing left when flip and
    /// the character faces left, at (vx, vy); its body. A prefab without a `BallisticBody` raises
    /// `NullReferenceError`.
    engine::Ref<BallisticBody> SpawnProjectile(const engine::Ref<engine::GameObject>& prefab, bool useOffset,
                                               bool flip, float dx, float dy, float vx, float vy);
    /// "name,fraction,dy,faceRight": a unit at `fraction` of the camera's visible range at its limits,
    /// widened by 2 on each side, on the ground below when there is any.
    void SpawnUnit(const std::string& text);
    /// "name,dx,dy,flip[,chance]": the chance form spawns when chance >= a draw in [0, 1].
    void SpawnObject(const std::string& text);
    engine::Ref<engine::GameObject> SpawnAtOffset(const engine::Ref<engine::GameObject>& prefab, bool flip,
                                                  float dx, float dy);
    /// The event message with `argument` over this object and its children.
    void BroadcastToSelf(const std::string& argument);
    /// The event message with `argument` from the game root, then from the current stage.
    void BroadcastToLevel(const std::string& argument);
    /// "name,seconds,delayed[,loopSeconds,fade]": a clip from `Clips` (after `seconds`), else the event
    /// path from `FmodEvents` at this object; the delayed form plays clips only, as a timed loop.
    void PlaySound(const std::string& text);
    /// Despawns this object once the first layer's state has played out once.
    void DespawnWhenAnimationEnds();
    /// Through the spawn registry with a spawn tag, else through the pool.
    void DespawnSelf();
    /// The due steps of the running level script.
    void RunScriptSteps();
    /// "name,keyword": on the overlay or the effect layer.
    void ShowUiEffect(const std::string& text);

    // Shared operations.
    /// This object's tag's group, else its spawn name; "" without a tag.
    std::string GetSpawnGroup() const;
    /// This object's position moved by (dx, dy), dx mirrored when flip and the character faces left.
    engine::Vector3 OffsetPosition(bool flip, float dx, float dy) const;
    /// Spawned through the registry under this object's owner transform, with this object's engine tag
    /// and its spawn tag's id as owner.
    engine::Ref<engine::GameObject> SpawnChild(const engine::Ref<engine::GameObject>& prefab,
                                               const std::string& group, float x, float y, float z);

private:
    /// True when the character on this object faces left (false without one).
    bool FacesLeft() const;
    void Broadcast(const engine::Ref<engine::GameObject>& from, const std::string& argument) const;
    engine::Routine DespawnAtAnimationEnd();
};

}  // namespace game
