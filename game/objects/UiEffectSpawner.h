// UiEffectSpawner: shows short named screen effects; here, the name table and spawning an effect.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Text.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/NamedObject.h"
#include "game/core/TickHandlerOp.h"

namespace game {

/// A component of the main scene; `Instance` is set when it wakes. Main thread only.
class UiEffectSpawner : public engine::MonoBehaviour {
    ENGINE_TYPE(UiEffectSpawner, engine::MonoBehaviour, "Objects.UiEffectSpawner")

public:
    static engine::Ref<UiEffectSpawner> Instance;
    /// The step of an effect's sequence at which `ShowDefault`'s callback runs.
    static constexpr const char* kEndStep = "End";

    /// The effect `ShowDefault` shows.
    engine::Ref<engine::GameObject> defaultEffect;

    /// The named effects: name and prefab.
    std::vector<NamedObject> effects;
    /// `effects` by name, built when the component wakes (the first of a repeated name wins).
    std::map<std::string, engine::Ref<engine::GameObject>, engine::OrdinalLessCompare> effectsByName;

    static void Reflect(engine::Reflector<UiEffectSpawner>& v);

    /// Publishes the instance and builds the name table.
    void Awake() override;

    /// Shows the default effect; `onDone` runs when its sequence (a `SequenceDirector` on the effect,
    /// required) reaches its end step.
    void ShowDefault(TickAction onDone);
    /// Shows the effect named `name` on the overlay layer; a name without an effect shows nothing.
    void ShowNamedOnOverlay(std::string_view name);
    /// Shows the effect named `name` on the effect layer; a name without an effect shows nothing.
    void ShowNamed(std::string_view name);
    /// Spawns a pooled instance of `prefab` (its animators left running); a null prefab raises
    /// `NullReferenceError`. Needs the game root's pool.
    static engine::Ref<engine::GameObject> Spawn(const engine::Ref<engine::GameObject>& prefab);
};

}  // namespace game
