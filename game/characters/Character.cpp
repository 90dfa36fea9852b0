// The character's placement and the shared search cache.
#include "game/characters/Character.h"

#include "engine/object/Transform.h"

namespace game {

std::vector<engine::Ref<Character>> Character::AllCharacters;
int32_t Character::AllCharactersTick = -1;

void Character::Reflect(engine::Reflector<Character>& v) {
    v.runtimeField("facingLeft", &Character::facingLeft).runtimeField("dead", &Character::dead);
}

void Character::ResetStaticState() {
    AllCharactersTick = -1;
    AllCharacters.clear();
}

void Character::SetPosition(float x, float y, float z) {
    position = FixInt3::FromVector3({x, y, z});
    previousPosition = position;
    get_transform()->set_position({x, y, z});
}

}  // namespace game
