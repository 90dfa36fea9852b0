// The contact helper's shared collider list.
#include "game/characters/TriggerContactHelper.h"

#include "engine/physics/Collider2D.h"

namespace game {

std::vector<engine::Ref<engine::Collider2D>> TriggerContactHelper::AllColliders;
int32_t TriggerContactHelper::LastTick = -1;

void TriggerContactHelper::ResetStatics() {
    AllColliders.clear();
    LastTick = -1;
}

}  // namespace game
