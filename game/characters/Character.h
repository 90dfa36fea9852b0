// Character: the actor component that players and enemy units share; here, its position, facing and
// death flag and the shared search cache.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/object/MonoBehaviour.h"
#include "game/core/FixInt3.h"

namespace game {

class Character : public engine::MonoBehaviour {
    ENGINE_TYPE(Character, engine::MonoBehaviour, "Characters.Character")

public:
    /// Characters found by the last search, and the tick it ran at (-1: none).
    static std::vector<engine::Ref<Character>> AllCharacters;
    static int32_t AllCharactersTick;

    bool facingLeft = false;
    FixInt3 position;
    FixInt3 previousPosition;
    bool dead = false;

    static void Reflect(engine::Reflector<Character>& v);

    /// Forgets the shared search cache; the clock calls it when it restarts.
    static void ResetStaticState();

    /// Places the character: both fixed-point positions at (x, y, z) in thousandths, the transform at
    /// (x, y, z).
    void SetPosition(float x, float y, float z);
    bool get_FacingLeft() const noexcept { return facingLeft; }
    bool get_IsDead() const noexcept { return dead; }
    const FixInt3& get_FixedPosition() const noexcept { return position; }
};

}  // namespace game
