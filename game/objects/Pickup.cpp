// Taking a pickup.
#include "game/objects/Pickup.h"

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/GameObjectPool.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"

namespace game {

// Applies a pickup's effect to whoever takes it, then removes it from play. `Collect` checks the
// state, picks the effect by `kind` and ends in `PlayCollected`, which marks the pickup as taken
// and returns the object to its owner system.
void Pickup::Reflect(engine::Reflector<Pickup>& v) {
    v.field("kind", &Pickup::kind).field("amount", &Pickup::amount).field("landed", &Pickup::landed);
}

void Pickup::Collect(const engine::Ref<engine::GameObject>& collector) {
    // `collected` keeps a second collector from getting the effect again. A pickup that cannot be
    // taken returns before the collector is checked for null.
    if (!get_gameObject()->get_activeSelf() || !landed || collected) {
        return;
    }
    engine::CheckNotNull(collector, "collector");
    switch (kind) {
        case 0: {
            const engine::Ref<Vitals> vitals = collector->GetComponentInChildren<Vitals>();
            engine::CheckNotNull(vitals, "Vitals of the collector");
            vitals->Heal(amount);
            break;
        }
        case 1: {
            const engine::Ref<Vitals> vitals = collector->GetComponentInChildren<Vitals>();
            engine::CheckNotNull(vitals, "Vitals of the collector");
            vitals->AddEnergy(amount);
            break;
        }
        case 2: {
            // The character is searched for upwards from the collector, whereas `Vitals` is
            // searched for downwards.
            const engine::Ref<Character> character = collector->GetComponentInParent<Character>();
            engine::CheckNotNull(character, "Character of the collector");
            character->StartPowerUp(amount);
            break;
        }
        case 3:
        case 4:
            // The throw skips `PlayCollected`, so the pickup stays in play and is not marked as
            // taken.
            throw engine::NotSupportedError(
                "Pickup::Collect: record items and reward effects are not supported yet");
        default:
            break;
    }
    PlayCollected();
}

void Pickup::PlayCollected() {
    // Set before the despawn, so anything that runs during it already sees the pickup as taken.
    collected = true;
    if (const engine::Ref<SpawnTag> tag = GetComponent<SpawnTag>()) {
        engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
        SpawnRegistry::Instance->Despawn(tag);
        return;
    }
    engine::CheckNotNull(GameObjectPool::Instance, "GameObjectPool.Instance");
    GameObjectPool::Instance->Despawn(get_gameObject());
}

}  // namespace game
