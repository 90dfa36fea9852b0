// The UI effect spawner's name table and spawns.
#include "game/objects/UiEffectSpawner.h"

#include <utility>

#include "engine/base/Exception.h"
#include "game/core/GameObjectPool.h"
#include "game/core/SceneInstance.h"
#include "game/levels/SequenceDirector.h"

namespace game {

// Turns effect names into prefabs through a map built in Awake, and spawns them from the shared
// object pool. Each Show method ends up in Spawn; ShowDefault also hooks a callback to the spawned
// effect's sequence, while named effects run without one. Awake has to run before a name can be
// found.
engine::Ref<UiEffectSpawner> UiEffectSpawner::Instance;

void UiEffectSpawner::Reflect(engine::Reflector<UiEffectSpawner>& v) {
    v.field("defaultEffect", &UiEffectSpawner::defaultEffect).field("effects", &UiEffectSpawner::effects);
}

void UiEffectSpawner::Awake() {
    PublishInstance(Instance, this, "game.UiEffectSpawner");
    // emplace never overwrites, so without this a second wake would keep the old prefabs.
    effectsByName.clear();
    for (const NamedObject& effect : effects) {
        effectsByName.emplace(effect.name, effect.value.As<engine::GameObject>());
    }
}

void UiEffectSpawner::ShowDefault(TickAction onDone) {
    const engine::Ref<engine::GameObject> effect = Spawn(defaultEffect);
    const engine::Ref<SequenceDirector> director = effect->GetComponent<SequenceDirector>();
    engine::CheckNotNull(director, "SequenceDirector of UiEffectSpawner.defaultEffect");
    // The callback goes on the spawned instance's director, not on the prefab's.
    director->RegisterStepCallback(kEndStep, std::move(onDone));
}

void UiEffectSpawner::ShowNamedOnOverlay(std::string_view name) {
    // The map's comparator accepts a string_view, so no std::string key has to be built.
    const auto found = effectsByName.find(name);
    if (found != effectsByName.end()) {
        Spawn(found->second);
    }
}

void UiEffectSpawner::ShowNamed(std::string_view name) {
    // The panels keep one layer for both kinds of effect so far.
    ShowNamedOnOverlay(name);
}

engine::Ref<engine::GameObject> UiEffectSpawner::Spawn(const engine::Ref<engine::GameObject>& prefab) {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool::Instance");
    return GameObjectPool::Instance->Spawn(prefab, {}, false);
}

}  // namespace game
