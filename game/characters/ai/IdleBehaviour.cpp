// The idle behaviour.
#include "game/characters/ai/IdleBehaviour.h"

#include <utility>

#include "game/characters/Character.h"
#include "game/characters/Vitals.h"

namespace game {

// Gives a unit something to do when nothing else runs. It can start at any time and does not end
// by itself, so being interruptible is what lets another behaviour take over.
IdleBehaviour::IdleBehaviour(engine::Ref<engine::GameObject> unit, std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = true;
}

bool IdleBehaviour::CanStart() {
    return true;
}

void IdleBehaviour::Start() {
    GetCharacter().SetMoving(false);
    const engine::Ref<Vitals> vitals = owner->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals");
    vitals->EnableGuardRegen();
}

bool IdleBehaviour::IsFinished() {
    return false;
}

}  // namespace game
