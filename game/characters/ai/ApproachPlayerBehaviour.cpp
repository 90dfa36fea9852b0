// The approach-player behaviour.
#include "game/characters/ai/ApproachPlayerBehaviour.h"

#include <utility>

#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"

namespace game {

// Walks the unit toward the first player, looking that player up again on each call instead of
// storing it. CanStart decides on the characters' fixed-point positions, while IsFinished measures
// transform positions in floats. Tick switches movement on and Stop switches it off, so Stop has
// to follow for the unit to stand still again.
ApproachPlayerBehaviour::ApproachPlayerBehaviour(engine::Ref<engine::GameObject> unit,
                                                 std::string settingsName)
    : BehaviourBase(std::move(unit), std::move(settingsName)) {
    interruptible = true;
    settings = SettingsRef<BehaviourSettings>::Lookup(GetController(), &BehaviourController::baseSettings,
                                                      "baseSettings", name, "ApproachPlayerBehaviour");
}

engine::Ref<engine::GameObject> ApproachPlayerBehaviour::GetTarget() {
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    const engine::Ref<Character> player = GameRoot::Instance->GetFirstPlayer();
    return player ? player->get_gameObject() : engine::Ref<engine::GameObject>();
}

bool ApproachPlayerBehaviour::CanStart() {
    const engine::Ref<engine::GameObject> player = GetTarget();
    if (!player) {
        return false;
    }
    // Checked ahead of the distances, so a refusing condition also skips the chance test.
    if (settings->condition && !settings->condition->Check(owner, player)) {
        return false;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    FixedDistances(player, dx, dy);
    return settings->TestFixed(dx, dy);
}

void ApproachPlayerBehaviour::Tick(float) {
    const engine::Ref<engine::GameObject> player = GetTarget();
    if (!player) {
        return;
    }
    Character& character = GetCharacter();
    character.SetMoving(true);
    const float ahead = player->get_transform()->get_position().x - owner->get_transform()->get_position().x;
    // A player at x 3 and a unit at x 5 give -2 and so false; an equal x also gives false.
    character.SetFacing(ahead > 0.0f, false);
}

bool ApproachPlayerBehaviour::IsFinished() {
    const engine::Ref<engine::GameObject> player = GetTarget();
    // A vanished player has to end the behaviour here, because FloatDistances raises an error on a
    // null target.
    if (!player) {
        return true;
    }
    float dx = 0.0f;
    float dy = 0.0f;
    FloatDistances(player, dx, dy);
    return !settings->TestFloat(dx, dy);
}

void ApproachPlayerBehaviour::Stop() {
    GetCharacter().SetMoving(false);
}

}  // namespace game
