// MoveRestrictionState: the animator state behaviour that blocks a character's moves while its state
// plays.
#pragma once

#include <string>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"

namespace game {

class Character;

/// At state enter the listed moves are blocked (until the state is left, or with `untilLanding` until the
/// character next lands); at exit the state's own blocks are lifted.
class MoveRestrictionState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(MoveRestrictionState, engine::StateMachineBehaviour, "Objects.MoveRestrictionState")

public:
    /// Set by the character at initialization.
    engine::Ref<Character> owner;
    /// The moves this state concerns.
    std::vector<std::string> moves;
    /// The moves stay blocked after the state until the character lands.
    bool untilLanding = false;

    static void Reflect(engine::Reflector<MoveRestrictionState>& v);

    void OnStateEnter(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                      int32_t layerIndex) override;
    void OnStateExit(engine::Ref<engine::Animator> animator, const engine::AnimatorStateInfo& stateInfo,
                     int32_t layerIndex) override;

    /// Whether its state is playing (entered and not yet left).
    bool get_IsActive() const noexcept { return active; }
    /// Frees every move the owner has blocked that is not in `moves`.
    void UnblockOutsideList();

private:
    bool active = false;
};

}  // namespace game
