// The loot rolls of a dying unit.
#include "game/objects/LootDropper.h"

#include "engine/base/Exception.h"
#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/StatusEffectList.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/ObjectUtil.h"
#include "game/core/SpawnRegistry.h"
#include "game/data/GameDatabase.h"

namespace game {

// Decides whether a dead unit leaves loot and spawns it. `OnOwnerKilled` applies the mode and
// player test, then `Drop` rolls each slot on its own and sends successes to the spawn registry.
// Both read the game root, and `Drop` also needs the game database, the spawn registry and a first
// player. The random draws share one generator, so their number and order are part of the result.
void LootDropper::Reflect(engine::Reflector<LootDropper>& v) {
    v.field("dropChance", &LootDropper::dropChance)
        .field("drops", &LootDropper::drops)
        .field("recoveryDrops", &LootDropper::recoveryDrops)
        .field("dropSlots", &LootDropper::dropSlots)
        .field("dropsInVersusMode", &LootDropper::dropsInVersusMode);
}

void LootDropper::OnOwnerKilled(const engine::Ref<Character>& owner) {
    engine::CheckNotNull(owner, "owner");
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const bool dropping = GameRoot::Instance->modeFlagB
                              ? dropsInVersusMode
                              : !GameRoot::Instance->ContainsPlayerObject(owner->get_gameObject());
    if (dropping) {
        Drop();
    }
}

void LootDropper::Drop() {
    // A `dropChance` of 0 ends it here whatever the player's bonus, and an empty `drops` also
    // rules out recovery drops.
    if (drops.empty() || dropSlots == 0 || dropChance == 0.0f) {
        return;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const GameRoot& root = *GameRoot::Instance;
    const engine::Ref<Character> first = root.GetFirstPlayer();
    engine::CheckNotNull(first, "the first player");
    const float bonus = first->get_StatusEffects().dropChanceBonus;
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    engine::CheckNotNull(SpawnRegistry::Instance, "SpawnRegistry.Instance");
    int32_t made = 0;
    for (int32_t slot = 0; slot < dropSlots; ++slot) {
        // With a chance of 0.25 and a bonus of 0.1, a draw below 0.35 succeeds.
        if (!(FixedMath::RandomRange(0.0f, 1.0f) < bonus + dropChance)) {
            continue;
        }
        float health = 0.0f;
        root.ForEachPlayer([&health](int32_t, const engine::Ref<Character>& player) {
            const engine::Ref<Vitals> vitals = player->get_gameObject()->GetComponentInChildren<Vitals>();
            engine::CheckNotNull(vitals, "Vitals");
            health += vitals->GetHealthFraction();
        });
        health /= static_cast<float>(root.get_PlayerCount());
        // The worse the average health, the likelier a recovery drop: with `lootBlend` 0.4 and
        // players at 1.0 and 0.5, the average is 0.75 and the chance 0.1.
        const float recoveryChance = engine::Mathf::Lerp(GameDatabase::Instance->lootBlend, 0.0f, health);
        // Drawn even when a recovery drop replaces it; skipping it would shift the later draws.
        engine::Ref<engine::GameObject> prefab =
            drops[static_cast<size_t>(FixedMath::RandomInt(0, static_cast<int32_t>(drops.size())))];
        // The draw comes before the empty test, so it is taken even without recovery drops.
        if (FixedMath::RandomRange(0.0f, 1.0f) < recoveryChance && !recoveryDrops.empty()) {
            prefab = recoveryDrops[static_cast<size_t>(
                FixedMath::RandomInt(0, static_cast<int32_t>(recoveryDrops.size())))];
        }
        const bool mirrored = ObjectUtil::IsMirrored(get_gameObject());
        const engine::Vector3 p = get_transform()->get_position();
        // Counts successes, not slots: if slots 0 and 2 succeed, their offsets are 0 and 1.
        const float offset = static_cast<float>(made);
        SpawnRegistry::Instance->Spawn(prefab, "", p.x + (mirrored ? offset : -offset), p.y + 1.0f, p.z);
        ++made;
    }
}

}  // namespace game
