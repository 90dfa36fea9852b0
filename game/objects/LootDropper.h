// LootDropper: what an enemy unit leaves behind when it dies.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/object/MonoBehaviour.h"

namespace game {

class Character;

/// Sits on a unit (its character finds it among its children). Every draw takes the seeded generator, so
/// drops are the same on every peer. Dropping needs a registered player (its drop bonus is read).
class LootDropper : public engine::MonoBehaviour {
    ENGINE_TYPE(LootDropper, engine::MonoBehaviour, "Objects.LootDropper")

public:
    /// Chance per slot, before the first player's drop bonus.
    float dropChance = 0.0f;
    std::vector<engine::Ref<engine::GameObject>> drops;
    /// Taken instead, more often the more the players are hurt.
    std::vector<engine::Ref<engine::GameObject>> recoveryDrops;
    int32_t dropSlots = 0;
    /// Under the versus flag (the game root's mode flag B), drop at all, players included.
    bool dropsInVersusMode = false;

    static void Reflect(engine::Reflector<LootDropper>& v);

    /// The owner died: drops unless it is a registered player (or, under the versus flag, unless this
    /// dropper drops in that mode).
    void OnOwnerKilled(const engine::Ref<Character>& owner);
    /// One roll per slot; each success spawns one unit further along, one unit up.
    void Drop();
};

}  // namespace game
