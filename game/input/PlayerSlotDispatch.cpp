// The player slot's dispatch of slot actions to its character, and the start of named moves.
#include <algorithm>
#include <memory>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Exception.h"
#include "engine/base/Text.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameRoot.h"
#include "game/data/GameDatabase.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlot.h"

namespace game {

void PlayerSlot::PerformAction(int32_t slotAction) {
    engine::CheckNotNull(character, "PlayerSlot.character");
    if (slotAction == 11) {
        return;
    }
    // Horizontal presses become forward (0) and back (1) for a character facing left.
    int32_t code = slotAction;
    if (character->get_FacingLeft() && (slotAction == 0 || slotAction == 1)) {
        code = 1 - slotAction;
    }
    switch (code) {
        case 2:
            if (character->IsTopLayerSpecial()) {
                character->PlayMoveWithCallback(kEntrancePrimaryMove, TickAction());
            } else {
                character->PrimaryActionWithCallback(
                    engine::MakeDelegate<void()>([this] { FaceHeldDirection(); }));
            }
            break;
        case 3:
            if (character->IsTopLayerSpecial()) {
                character->PlayMoveWithCallback(kEntranceSecondaryMove, TickAction());
            } else {
                character->SecondaryActionWithCallback(
                    engine::MakeDelegate<void()>([this] { FaceHeldDirection(); }));
            }
            break;
        case 4:
            PlaySpecialMove(kSpecialPressMove, 11);
            break;
        case 5:
            character->InputJump();
            break;
        case 6:
            PlaySpecialMove(kSpecialReleaseMove, 11);
            break;
        case 7:
            character->GroundActionWithCallback(TickAction());
            break;
        default:
            break;
    }
}

bool PlayerSlot::PlaySpecialMove(const std::string& moveName, int32_t facingCode) {
    if (moveName.empty()) {
        return false;
    }
    std::string name = moveName;
    std::string argument;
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
    if (!vitals->HasEnergy(GameDatabase::Instance->GetUnlockableCost(name))) {
        return false;
    }
    const TickAction start = engine::MakeDelegate<void()>([this, argument, facingCode] {
        if (!character) {
            return;
        }
        if (argument == kTurnAroundArgument) {
            character->InputSetFacing(character->get_FacingLeft(), true);
        }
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
        character->InputActivateBoost();
    } else {
        character->PlayMoveWithCallback(name, start);
    }
    return true;
}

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
    if ((rightHeld || leftHeld) && character) {
        character->InputSetFacing(rightHeld, true);
    }
}

}  // namespace game
