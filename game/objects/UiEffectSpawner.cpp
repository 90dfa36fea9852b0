// The UI effect spawner's name table and spawns.
#include "game/objects/UiEffectSpawner.h"

#include "engine/base/Exception.h"
#include "game/core/GameObjectPool.h"
#include "game/core/SceneInstance.h"

namespace game {

engine::Ref<UiEffectSpawner> UiEffectSpawner::Instance;

void UiEffectSpawner::Reflect(engine::Reflector<UiEffectSpawner>& v) {
    v.field("effects", &UiEffectSpawner::effects);
}

void UiEffectSpawner::Awake() {
    PublishInstance(Instance, this, "game.UiEffectSpawner");
    effectsByName.clear();
    for (const NamedObject& effect : effects) {
        effectsByName.emplace(effect.name, effect.value.As<engine::GameObject>());
    }
}

void UiEffectSpawner::ShowNamedOnOverlay(std::string_view name) {
    const auto found = effectsByName.find(name);
    if (found != effectsByName.end()) {
        Spawn(found->second);
    }
}

engine::Ref<engine::GameObject> UiEffectSpawner::Spawn(const engine::Ref<engine::GameObject>& prefab) {
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool::Instance");
    return GameObjectPool::Instance->Spawn(prefab, {}, false);
}

}  // namespace game
