// Test kit for character actions: a controller whose moves are triggers into states of their own, move
// sets overriding some of its clips, fighters with vitals and a trail, and the moves an animator started.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "tests/support/CharacterKit.h"

namespace engine {
class Animator;
}

namespace game {
class Character;
class SaveManager;
}  // namespace game

namespace testkit {

/// Every trigger the character fires and the named moves the action tests use ("Kick", "Interact", the
/// player slots' fixed moves).
std::vector<std::string> ActionMoves();

/// The character controller's bools and states plus, for each of `moves`, a trigger of that name leading
/// from any state to a state of that name, whose entry is written to the call journal as "move:<name>",
/// and an unused state playing the airborne clip "<name>_alt". Clips of one second.
engine::Ref<engine::AnimatorController> ActionController(
    const std::vector<std::string>& moves = ActionMoves());

/// An override of `base` giving each clip slot of `mapped` ("Kick", "Kick_alt" ...) a clip of its own.
engine::Ref<engine::AnimatorOverrideController> MoveSet(const engine::Ref<engine::AnimatorController>& base,
                                                        const std::vector<std::string>& mapped);

/// `BuildTree` text of a fighter: the character `name` with its body `<name>Body` and its hurtbox
/// `<name>Hurt` (a leading '-' makes it a prefab).
std::string FighterLayout(std::string_view name, bool prefab = false);

/// `AddCharacter` playing `moves` (or the kit's plain character controller when null), a `Vitals` with
/// a 1 x 1.5 trigger box on `<name>Hurt` (layer `Hit`) and an afterimage trail on the character.
engine::Ref<game::Character> AddFighter(const ObjectTree& tree, std::string_view name,
                                        const engine::Ref<engine::RuntimeAnimatorController>& moves,
                                        const CharacterParts& parts = {});

/// A save manager on the inactive object `holder` (so it never wakes), published as the instance, with
/// an empty save document open.
engine::Ref<game::SaveManager> DormantSaveManager(const ObjectTree& tree, std::string_view holder);

/// Steps `animator` by no time and returns the moves it entered in that step ("move:<name>"); the call
/// journal is emptied first.
std::vector<std::string> StartedMoves(const engine::Ref<engine::Animator>& animator);

}  // namespace testkit
