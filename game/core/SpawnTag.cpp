// The spawn tag's serialized fields.
#include "game/core/SpawnTag.h"

namespace game {

void SpawnTag::Reflect(engine::Reflector<SpawnTag>& v) {
    v.field("spawnName", &SpawnTag::spawnName)
        .field("group", &SpawnTag::group)
        .runtimeField("id", &SpawnTag::id)
        .runtimeField("ownerId", &SpawnTag::ownerId);
}

}  // namespace game
