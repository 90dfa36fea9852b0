// Test kit for characters: the project's layers, a character controller, character prefabs, ground
// boxes and a camera rig, built in code.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/math/Vector2.h"
#include "engine/physics/BoxCollider2D.h"
#include "tests/support/ObjectBuilders.h"

namespace game {
class CameraController;
class Character;
class Vitals;
}  // namespace game

namespace testkit {

/// The layer names and the ignored pairs of the shipped project settings (Ground 8, Wall 9, PlayerWall 10,
/// EnemyWall 11, PlayerBody 12, EnemyBody 13, Hit 14 ...).
void InstallProjectLayers();

/// A clip named `name` of `seconds`.
engine::Ref<engine::AnimationClip> MakeClip(const char* name, float seconds, bool loop);

/// A controller with every bool the character sets and two states: "Idle" (the default; a
/// `CurveMotionState` and a `SpeedSyncState` labelled "Idle") and "Walk" (a `SpeedSyncState` labelled with
/// the walking bool), switching instantly on the walking bool; a "Hit" trigger leads from any state to
/// "Hurt". Clips of one second, looping.
engine::Ref<engine::AnimatorController> CharacterController();
/// `CharacterController()` before its layer is added (parameters and clips), and that layer, for
/// controllers that add states or layers to it.
engine::Ref<engine::AnimatorController> CharacterControllerWithoutLayers();
engine::AnimatorControllerLayer CharacterBaseLayer();

/// `BuildTree` text of a character named `name` with its body child `<name>Body` (a leading '-' makes it
/// inactive: a prefab) and, with `hurtbox`, a second child `<name>Hurt`.
std::string CharacterLayout(std::string_view name, bool prefab = false, bool hurtbox = false);

/// What `AddCharacter` puts on the character.
struct CharacterParts {
    std::string spawnName = "grunt";
    float moveSpeed = 1.5f;
    bool animator = true;
    bool spawnTag = true;
    /// The root's layer (PlayerBody by default).
    int32_t layer = 12;
    /// The animator's controller (null: a new `CharacterController()`).
    engine::Ref<engine::RuntimeAnimatorController> controller;
    /// Adds the character component to the root (empty: a plain `Character`).
    std::function<engine::Ref<game::Character>(const engine::Ref<engine::GameObject>&)> make;
};

/// Makes `tree[name]` (laid out by `CharacterLayout`) a complete character before it goes live: a spawn
/// tag, an animator playing `CharacterController()`, a 1 x 1.5 body collider standing on the origin, the
/// character (body object `<name>Body` with a sprite renderer) and its ground shadow.
engine::Ref<game::Character> AddCharacter(const ObjectTree& tree, std::string_view name,
                                          const CharacterParts& parts = {});

/// Makes `tree[name]` a hurtbox: on the `Hit` layer, a 1 x 1.5 trigger box standing on its origin and
/// the `Vitals`.
engine::Ref<game::Vitals> AddHurtbox(const ObjectTree& tree, std::string_view name);

/// A box collider on the ground layer centred at `centre`.
engine::Ref<engine::BoxCollider2D> AddGroundBox(const ObjectTree& tree, std::string_view name,
                                                const engine::Vector2& centre, const engine::Vector2& size);

/// `tree[rig]` becomes the camera rig and `tree[camera]` (its child) the main camera, 10 units behind it,
/// with an animator that has the power-up bool and whose player-hurt trigger leads to its state "Hurt".
engine::Ref<game::CameraController> AddCameraRig(const ObjectTree& tree, std::string_view rig,
                                                 std::string_view camera);

}  // namespace testkit
