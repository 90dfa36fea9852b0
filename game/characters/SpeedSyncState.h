// SpeedSyncState: an animator state behaviour that makes its state play at the owner's walking speed.
#pragma once

#include <string>

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// While `Active`, entering its state registers `Factor` under the sync key on the owner's
/// `AnimatorSpeedModifiers` and leaving it removes the key. A behaviour does not know the state it sits
/// on: `Label` names the state for the character (the walk states carry the walking bool's name).
class SpeedSyncState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(SpeedSyncState, engine::StateMachineBehaviour, "Characters.SpeedSyncState")

public:
    /// The key every instance registers under.
    static constexpr const char* kSyncKey = "SpeedSync";

    engine::Ref<Character> Owner;
    std::string Label;
    bool Active = false;
    float Factor = 1.0f;

    static void Reflect(engine::Reflector<SpeedSyncState>& v);

    void Enable(float factor) noexcept {
        Active = true;
        Factor = factor;
    }
    void Disable() noexcept { Active = false; }

    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;
};

}  // namespace game
