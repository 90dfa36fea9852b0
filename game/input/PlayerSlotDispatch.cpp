// The player slot's dispatch of slot actions to its character: command sequences with their tick
// windows, follow-ups, directional moves, the fallbacks, and the start of named moves.
#include <algorithm>
#include <cstddef>
#include <limits>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Exception.h"
#include "engine/base/Text.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/core/TickScheduler.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlot.h"

namespace game {

namespace {

// Turns a press into moves of the slot's character. PerformAction makes the press facing-relative,
// runs it through the open follow-ups and then the catalogue commands with AdvanceCommand, and
// tries directional moves and then PerformFallback only when no command completed. Named moves go
// through PlaySpecialMove, which checks clip, unlock and energy before it hands the character a
// callback that sets the facing. Progress is kept in the slot's own records, with deadlines
// counted in ticks of the shared scheduler. The held-direction flags are read here but not set.
TickScheduler& Clock() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    return *TickScheduler::Instance;
}

/// 0: only grounded; 1: only airborne; other codes: always.
bool GroundConditionHolds(int32_t groundCode, bool grounded) noexcept {
    // Each half restricts one code only: code 0 fails in the air, code 1 fails on the ground, and
    // with a code such as 2 both halves are true.
    return (groundCode != 0 || grounded) && (groundCode != 1 || !grounded);
}

}  // namespace

void PlayerSlot::PerformAction(int32_t slotAction) {
    engine::CheckNotNull(character, "PlayerSlot.character");
    if (slotAction == 11) {
        return;
    }
    // Horizontal presses become forward (0) and back (1): commands are written for a character facing
    // right.
    const bool facingLeft = character->get_FacingLeft();
    // While the character faces left, a press to the right (0) becomes back (1) and a press to the
    // left (1) becomes forward (0). Actions 2 to 10 pass unchanged.
    int32_t code = slotAction;
    if (facingLeft && (slotAction == 0 || slotAction == 1)) {
        code = 1 - slotAction;
    }
    // True exactly when the converted code is 1, whichever way the character faces.
    const bool backward = (slotAction == 0 && facingLeft) || (slotAction == 1 && !facingLeft);

    bool stepSeen = false;
    bool completedAny = false;
    // Follow-ups last to first, so that removing one leaves the rest in place.
    for (size_t i = activeCommands.size(); i-- > 0;) {
        const CommandProgress result = AdvanceCommand(activeCommands[i], code, backward, true);
        stepSeen |= result.stepMatched;
        completedAny |= result.completed;
        // A follow-up gets no second try: a press that takes no step of it, or that finds its move
        // locked or its ground condition unmet, removes it.
        if (!result.stepMatched || result.completed) {
            activeCommands.erase(activeCommands.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The loop does not stop at a completion, so one press can complete several commands and try
    // to start the move of each.
    for (CommandEntry& entry : commands) {
        const CommandProgress result = AdvanceCommand(entry.command, code, backward, false);
        stepSeen |= result.stepMatched;
        completedAny |= result.completed;
        // A record without steps would count as complete on the next press, since progress 0
        // already reaches size 0. The copy is added after the follow-up loop, so the press that
        // opened it cannot also advance it.
        if (result.completed && !entry.followUp.steps.empty()) {
            activeCommands.push_back(entry.followUp);
        }
    }

    bool handled = completedAny;
    if (completedAny) {
        // A completion, also one of a follow-up, clears half-entered commands so that their
        // earlier presses cannot combine with later ones.
        for (CommandEntry& entry : commands) {
            entry.command.Reset();
        }
    } else {
        const bool grounded = character->get_IsGrounded();
        for (const DirectionalMove& move : directionalMoves) {
            if (GroundConditionHolds(move.groundCode, grounded) && move.action == code &&
                IsVerticalHeld(move.vertical)) {
                // Set whatever PlaySpecialMove returns: a matching directional move that is
                // refused still suppresses the basic action.
                handled = true;
                PlaySpecialMove(move.moveName, 11);
            }
        }
    }
    // Codes 0 and 1 have no basic action, so horizontal presses always get past this return to the
    // check below.
    if (!handled && PerformFallback(code)) {
        return;
    }
    if ((code == 0 || code == 1) && stepSeen) {
        consumedTick = Clock().get_CurrentTick();
    }
}

// The result says that the code has a basic action, not that a move started: codes 4 and 6 return
// true even when PlaySpecialMove refuses.
bool PlayerSlot::PerformFallback(int32_t code) {
    switch (code) {
        case 2:
            if (character->IsTopLayerSpecial()) {
                character->PlayMoveWithCallback(kEntrancePrimaryMove, TickAction());
            } else {
                // The facing is set from the directions held when the callback runs, not from
                // those held at the press.
                character->PrimaryActionWithCallback(
                    engine::MakeDelegate<void()>([this] { FaceHeldDirection(); }));
            }
            return true;
        case 3:
            if (character->IsTopLayerSpecial()) {
                character->PlayMoveWithCallback(kEntranceSecondaryMove, TickAction());
            } else {
                character->SecondaryActionWithCallback(
                    engine::MakeDelegate<void()>([this] { FaceHeldDirection(); }));
            }
            return true;
        case 4:
            PlaySpecialMove(kSpecialPressMove, 11);
            return true;
        case 5:
            character->InputJump();
            return true;
        case 6:
            PlaySpecialMove(kSpecialReleaseMove, 11);
            return true;
        case 7:
            character->GroundActionWithCallback(TickAction());
            return true;
        default:
            return false;
    }
}

// Moves one record on by one press. An expired deadline restarts the sequence with this press, a
// matching press takes the next step, and any other press breaks the sequence but may open it
// again. The early returns leave the progress and deadline of the record as they were.
PlayerSlot::CommandProgress PlayerSlot::AdvanceCommand(SlotInputRecord& record, int32_t code, bool backward,
                                                       bool fromActive) {
    CommandProgress result;
    // A Special release only continues follow-ups.
    if (!IsMoveAvailable(record.moveName) || (code == 6 && !fromActive)) {
        return result;
    }
    if (!GroundConditionHolds(record.groundCode, character->get_IsGrounded())) {
        return result;
    }
    TickScheduler& clock = Clock();
    const int32_t now = clock.get_CurrentTick();
    // Clears the sequence, then tries the press as step 0. Without a match the deadline goes back
    // to the maximum, so an idle record never expires.
    const auto restart = [&] {
        record.progress = 0;
        record.facingCode = 11;
        if (MatchesStep(record.steps, 0, code, backward)) {
            record.deadlineTick = now + clock.SecondsToTicks(record.steps[0].windowSeconds);
            record.progress = 1;
            return true;
        }
        record.deadlineTick = std::numeric_limits<int32_t>::max();
        return false;
    };
    // The deadline tick itself still counts. If a step at tick 100 has a window of 30 ticks, the
    // next press is in time at tick 130, and at 131 the sequence starts over.
    if (now > record.deadlineTick) {
        result.stepMatched = restart();
    } else if (MatchesStep(record.steps, record.progress, code, backward)) {
        result.stepMatched = true;
        // The window belongs to the step just entered and limits the wait for the one after it, so
        // it must be read before progress is raised.
        record.deadlineTick =
            now + clock.SecondsToTicks(record.steps[static_cast<size_t>(record.progress)].windowSeconds);
        // Back while facing left is a press to the right, hence facing code 0 for the move.
        if (backward && character->get_FacingLeft()) {
            record.facingCode = 0;
        }
        ++record.progress;
    } else {
        // A press that breaks the sequence may start it again, but it advanced nothing.
        restart();
    }
    // Also reached after a restart, so a sequence can complete on the press that restarted it if
    // it has one step.
    if (record.progress >= static_cast<int32_t>(record.steps.size())) {
        record.progress = 0;
        record.deadlineTick = std::numeric_limits<int32_t>::max();
        PlaySpecialMove(record.moveName, record.facingCode);
        // Set even if the move was refused, so the press counts as used and the basic action does
        // not follow.
        result.completed = true;
        record.facingCode = 11;
    }
    return result;
}

bool PlayerSlot::MatchesStep(const std::vector<CommandStep>& steps, int32_t index, int32_t code,
                             bool backward) noexcept {
    if (index < 0 || static_cast<size_t>(index) >= steps.size()) {
        return false;
    }
    const int32_t wanted = steps[static_cast<size_t>(index)].code;
    if (wanted == code) {
        return true;
    }
    // Lets a back press open a sequence written with forward first: code 1 matches a wanted 0 at
    // step 0. Later steps need the exact code, and a forward press never matches a wanted 1.
    return backward && index == 0 && (wanted == 0 || wanted == 1);
}

bool PlayerSlot::PlaySpecialMove(const std::string& moveName, int32_t facingCode) {
    if (moveName.empty()) {
        return false;
    }
    std::string name = moveName;
    std::string argument;
    // "turn,Ground" gives the argument "turn" and the name "Ground"; parts after the second are
    // ignored.
    if (moveName.find(',') != std::string::npos) {
        const std::vector<std::string> parts = engine::Split(moveName, ',');
        argument = parts[0];
        name = parts[1];
    }
    engine::CheckNotNull(character, "PlayerSlot.character");
    const bool escape = name == kEscapeMove;
    engine::CheckNotNull(character->animator, "Character.animator");
    const engine::Ref<engine::AnimatorOverrideController> moves =
        character->animator->get_runtimeAnimatorController().As<engine::AnimatorOverrideController>();
    if (!moves || !CommonUtils::IsClipOverridden(moves, name, !character->get_IsGrounded() && !escape)) {
        return false;
    }
    if (!IsMoveAvailable(name) || character->IsMoveBlocked(name)) {
        return false;
    }
    const engine::Ref<Vitals> vitals = character->get_gameObject()->GetComponentInChildren<Vitals>();
    engine::CheckNotNull(vitals, "Vitals of the player character");
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    // The energy is only compared with the cost here; nothing is deducted.
    if (!vitals->HasEnergy(GameDatabase::Instance->GetUnlockableCost(name))) {
        return false;
    }
    // Holds the argument by value because the local string is gone if the callback runs later. The
    // character and held flags are read through the slot at that time, hence the null check.
    const TickAction start = engine::MakeDelegate<void()>([this, argument, facingCode] {
        if (!character) {
            return;
        }
        if (argument == kTurnAroundArgument) {
            // The first parameter is true for right, so passing "faces left" turns the character
            // around.
            character->InputSetFacing(character->get_FacingLeft(), true);
        }
        // A held direction comes after the turn and overrides it, and it also outranks the facing
        // code. With both directions held, right wins.
        if (rightHeld || leftHeld) {
            character->InputSetFacing(rightHeld, true);
        } else if (facingCode == 0 || facingCode == 1) {
            character->InputSetFacing(facingCode == 0, true);
        }
    });
    if (name == kGroundMove) {
        character->GroundActionWithCallback(start);
    } else if (escape) {
        character->EscapeActionWithCallback(start);
    } else if (name == kBoostMove) {
        // Boost takes no callback, so the turn argument and the facing code have no effect on it.
        character->InputActivateBoost();
    } else {
        character->PlayMoveWithCallback(name, start);
    }
    return true;
}

// A move is free unless the character requires an unlock for it and the database lists it. Only
// then does the source matter: the slot's own list in a net session, the save otherwise.
bool PlayerSlot::IsMoveAvailable(std::string_view moveName) const {
    engine::CheckNotNull(character, "PlayerSlot.character");
    if (!character->RequiresUnlock(moveName)) {
        return true;
    }
    engine::CheckNotNull(GameDatabase::Instance, "GameDatabase.Instance");
    if (GameDatabase::Instance->unlockAll || !GameDatabase::Instance->HasUnlockable(moveName)) {
        return true;
    }
    engine::CheckNotNull(GameRoot::Instance, "GameRoot.Instance");
    if (GameRoot::Instance->inNetSession) {
        return std::find(onlineUnlockedNames.begin(), onlineUnlockedNames.end(), moveName) !=
               onlineUnlockedNames.end();
    }
    engine::CheckNotNull(SaveManager::Instance, "SaveManager.Instance");
    return SaveManager::Instance->IsNameUnlocked(moveName);
}

bool PlayerSlot::IsVerticalHeld(int32_t vertical) const noexcept {
    if (vertical == 1) {
        return downHeld;
    }
    if (vertical == 0) {
        return upHeld;
    }
    return false;
}

void PlayerSlot::FaceHeldDirection() {
    // Also runs as a delayed callback, when the character may be gone.
    if ((rightHeld || leftHeld) && character) {
        character->InputSetFacing(rightHeld, true);
    }
}

}  // namespace game
