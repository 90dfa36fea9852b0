// The move restriction's enter, exit and lifting steps.
#include "game/objects/MoveRestrictionState.h"

#include <algorithm>

#include "engine/base/Exception.h"
#include "game/characters/Character.h"

namespace game {

// Blocks the listed moves on the owning character as the animator state begins and frees them as
// it ends, unless they are held until landing. The blocks live in the owner, so it must be set
// before any of these steps runs. `UnblockOutsideList` works the other way round and frees what
// the list does not name.
void MoveRestrictionState::Reflect(engine::Reflector<MoveRestrictionState>& v) {
    v.field("moves", &MoveRestrictionState::moves)
        .field("untilLanding", &MoveRestrictionState::untilLanding)
        .runtimeField("owner", &MoveRestrictionState::owner);
}

void MoveRestrictionState::OnStateEnter(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&,
                                        int32_t) {
    engine::CheckNotNull(owner, "MoveRestrictionState.owner");
    active = true;
    for (const std::string& move : moves) {
        if (untilLanding) {
            owner->BlockMoveUntilLanding(move);
        } else {
            owner->BlockMove(move);
        }
    }
}

void MoveRestrictionState::OnStateExit(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&,
                                       int32_t) {
    engine::CheckNotNull(owner, "MoveRestrictionState.owner");
    active = false;
    // These blocks were made with `BlockMoveUntilLanding`, so leaving the state must not lift them
    // early.
    if (untilLanding) {
        return;
    }
    for (const std::string& move : moves) {
        owner->UnblockMove(move);
    }
}

void MoveRestrictionState::UnblockOutsideList() {
    engine::CheckNotNull(owner, "MoveRestrictionState.owner");
    // The names are copied first because unblocking may change `blockedMoves`, which would upset a
    // loop still walking it.
    std::vector<std::string> freed;
    for (const auto& [move, blocked] : owner->blockedMoves) {
        if (std::find(moves.begin(), moves.end(), move) == moves.end()) {
            freed.push_back(move);
        }
    }
    for (const std::string& move : freed) {
        owner->UnblockMove(move);
    }
}

}  // namespace game
