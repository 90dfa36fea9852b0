// The character test kit.
#include "tests/support/CharacterKit.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/Character.h"
#include "game/characters/GroundShadow.h"
#include "game/characters/SpeedSyncState.h"
#include "game/characters/Vitals.h"
#include "game/core/SpawnTag.h"
#include "game/objects/CameraController.h"
#include "game/objects/CurveMotionState.h"

namespace testkit {

namespace {

// Builds the characters, ground and camera that tests place into an object tree whose objects
// already exist by name. The layout text names a character's objects, the tree is made from it,
// and AddCharacter then looks those names up and attaches components. Project layers must be
// installed before the helpers that look layers up by name. Animator controllers are assembled in
// two steps, parameters and clips first and then the layer, so that a test can supply layers of
// its own. The states refer to clips and parameters by name, so the two steps have to agree on
// spelling.
engine::Ref<engine::AnimationClip> LoopClip(const char* name) {
    return MakeClip(name, 1.0f, true);
}

// The destination is a state name within the layer. The single condition reads one parameter, and
// no exit time is set here.
engine::AnimatorStateTransition To(const char* state, const char* parameter,
                                   engine::AnimatorConditionMode mode) {
    engine::AnimatorStateTransition transition;
    transition.destinationState = state;
    engine::AnimatorCondition condition;
    condition.mode = mode;
    condition.parameter = parameter;
    transition.conditions.push_back(condition);
    return transition;
}

// Makes a fresh behaviour on each call, so states do not share one label.
engine::Ref<game::SpeedSyncState> Sync(const char* label) {
    engine::Ref<game::SpeedSyncState> sync = engine::NewObject<game::SpeedSyncState>();
    sync->Label = label;
    return sync;
}

}  // namespace

engine::Ref<engine::AnimationClip> MakeClip(const char* name, float seconds, bool loop) {
    engine::Ref<engine::AnimationClip> clip = engine::NewObject<engine::AnimationClip>();
    clip->set_name(name);
    clip->set_length(seconds);
    clip->set_isLooping(loop);
    return clip;
}

// Numbers the layers from 8 in list order: Ground is 8, Hit is 14 and Offscreen is 25. Inserting a
// name shifts the ones after it, so new names belong at the end, and the last number must stay
// within the 32 layers of a mask.
void InstallProjectLayers() {
    const char* names[] = {"Ground",      "Wall",     "PlayerWall", "EnemyWall",    "PlayerBody",
                           "EnemyBody",   "Hit",      "Entrance",   "Intangible",   "PlayerAttack",
                           "EnemyAttack", "Trigger",  "Pickup",     "SurfaceGrass", "SurfaceStone",
                           "SurfaceWood", "Reaction", "Offscreen"};
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(names)); ++i) {
        engine::ProjectSettings::SetLayerName(8 + i, names[i]);
    }
    // These pairs are resolved by name, so this has to follow the naming loop. Bodies pass through
    // the other side's walls, attacks pass through each other, and Entrance and Intangible are out
    // of reach of both attack layers. Hit is in no pair, so attacks can still meet a hurtbox.
    const std::pair<const char*, const char*> ignored[] = {
        {"PlayerBody", "EnemyWall"},    {"EnemyBody", "PlayerWall"},     {"PlayerAttack", "PlayerAttack"},
        {"EnemyAttack", "EnemyAttack"}, {"PlayerAttack", "EnemyAttack"}, {"Entrance", "PlayerAttack"},
        {"Entrance", "EnemyAttack"},    {"Intangible", "PlayerAttack"},  {"Intangible", "EnemyAttack"}};
    for (const auto& [a, b] : ignored) {
        engine::ProjectSettings::IgnoreLayerCollision(engine::ProjectSettings::NameToLayer(a),
                                                      engine::ProjectSettings::NameToLayer(b), true);
    }
}

engine::Ref<engine::AnimatorController> CharacterController() {
    engine::Ref<engine::AnimatorController> controller = CharacterControllerWithoutLayers();
    controller->AddLayer(CharacterBaseLayer());
    return controller;
}

// Declares the parameters and clips that CharacterBaseLayer refers to. A caller that adds a layer
// of its own can rely on the same names.
engine::Ref<engine::AnimatorController> CharacterControllerWithoutLayers() {
    using Type = engine::AnimatorControllerParameterType;
    engine::Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    controller->set_name("Character");
    for (const char* name :
         {game::Character::kWalkingBool, game::Character::kBackingAwayBool,
          game::Character::kMovementLockBool, game::Character::kHitTurnLockBool, game::Character::kDeadBool,
          game::Character::kTumbleBool, game::Character::kGroundedBool, game::Character::kWallAheadBool,
          game::Character::kWallBehindBool, game::Character::kCeilingBool, game::Character::kInitialBoolA,
          game::Character::kInitialBoolB, game::Character::kVariantBool}) {
        controller->AddParameter(name, Type::Bool);
    }
    // Read by the any-state transition to Hurt in the base layer. It is a trigger, where the
    // parameters above are bools that hold their value.
    controller->AddParameter("Hit", Type::Trigger);
    controller->AddClip(LoopClip("idle"));
    controller->AddClip(LoopClip("walk"));
    controller->AddClip(LoopClip("hurt"));
    return controller;
}

// Idle and Walk follow one bool in opposite senses, so exactly one of the two transitions applies
// at any time. Hurt is reached from any state through the Hit trigger and has no transition out,
// so a character stays there unless a further any-state transition is added, as the action
// controller does.
engine::AnimatorControllerLayer CharacterBaseLayer() {
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    layer.defaultState = "Idle";
    engine::AnimatorState idle;
    idle.name = "Idle";
    idle.clip = "idle";
    idle.behaviours.push_back(engine::NewObject<game::CurveMotionState>());
    idle.behaviours.push_back(Sync("Idle"));
    idle.transitions.push_back(To("Walk", game::Character::kWalkingBool, engine::AnimatorConditionMode::If));
    engine::AnimatorState walk;
    walk.name = "Walk";
    walk.clip = "walk";
    walk.behaviours.push_back(Sync(game::Character::kWalkingBool));
    walk.transitions.push_back(
        To("Idle", game::Character::kWalkingBool, engine::AnimatorConditionMode::IfNot));
    engine::AnimatorState hurt;
    hurt.name = "Hurt";
    hurt.clip = "hurt";
    // The braces copy the three states, so changes made to the local variables after this point
    // would not reach the layer.
    layer.states = {idle, walk, hurt};
    engine::AnimatorStateTransition hit = To("Hurt", "Hit", engine::AnimatorConditionMode::If);
    layer.anyStateTransitions.push_back(hit);
    return layer;
}

// Ann with a hurtbox and as a prefab gives "-Ann(AnnBody AnnHurt)"; with neither it gives
// "Ann(AnnBody)".
std::string CharacterLayout(std::string_view name, bool prefab, bool hurtbox) {
    return (prefab ? "-" : "") + std::string(name) + "(" + std::string(name) + "Body" +
           (hurtbox ? " " + std::string(name) + "Hurt" : std::string()) + ")";
}

// Needs the objects name and nameBody in the tree. A hurtbox object is left untouched, since
// AddHurtbox or AddFighter fills it in.
engine::Ref<game::Character> AddCharacter(const ObjectTree& tree, std::string_view name,
                                          const CharacterParts& parts) {
    const engine::Ref<engine::GameObject> root = tree[name];
    const engine::Ref<engine::GameObject> body = tree[std::string(name) + "Body"];
    root->set_layer(parts.layer);
    if (parts.spawnTag) {
        root->AddComponent<game::SpawnTag>()->spawnName = parts.spawnName;
    }
    if (parts.animator) {
        // Without a controller in the parts, each character gets a newly built one, so tests can
        // change one character's controller without touching another's.
        root->AddComponent<engine::Animator>()->set_runtimeAnimatorController(
            parts.controller ? parts.controller
                             : engine::Ref<engine::RuntimeAnimatorController>(CharacterController()));
    }
    const engine::Ref<engine::BoxCollider2D> collider = root->AddComponent<engine::BoxCollider2D>();
    collider->set_size({1.0f, 1.5f});
    // Half the height, so the collider stands on the root's origin.
    collider->set_offset({0.0f, 0.75f});
    body->AddComponent<engine::SpriteRenderer>();
    // A custom maker can add a derived character, but it must return the component, because the
    // fields below are written through it. Those fields are still unset while the component is
    // being added.
    const engine::Ref<game::Character> character =
        parts.make ? parts.make(root) : root->AddComponent<game::Character>();
    character->bodyObject = body;
    character->bodyCollider = collider;
    character->moveSpeed = parts.moveSpeed;
    root->AddComponent<game::GroundShadow>();
    return character;
}

// Takes the name of the hurtbox object itself, for example AnnHurt, whereas AddFighter takes the
// character's name and appends Hurt.
engine::Ref<game::Vitals> AddHurtbox(const ObjectTree& tree, std::string_view name) {
    const engine::Ref<engine::GameObject> object = tree[name];
    object->set_layer(engine::ProjectSettings::NameToLayer(game::Character::kDefaultLayerName));
    const engine::Ref<engine::BoxCollider2D> box = object->AddComponent<engine::BoxCollider2D>();
    box->set_isTrigger(true);
    box->set_size({1.0f, 1.5f});
    box->set_offset({0.0f, 0.75f});
    return object->AddComponent<game::Vitals>();
}

engine::Ref<engine::BoxCollider2D> AddGroundBox(const ObjectTree& tree, std::string_view name,
                                                const engine::Vector2& centre, const engine::Vector2& size) {
    const engine::Ref<engine::GameObject> object = tree[name];
    object->set_layer(engine::ProjectSettings::NameToLayer("Ground"));
    object->get_transform()->set_position({centre.x, centre.y, 0.0f});
    const engine::Ref<engine::BoxCollider2D> box = object->AddComponent<engine::BoxCollider2D>();
    box->set_size(size);
    return box;
}

// The rig object gets the controller, and the camera object gets the camera, an animator and the
// main camera tag. The animator's controller is a small one with two states that have no clips,
// enough to show whether a hurt trigger arrived.
engine::Ref<game::CameraController> AddCameraRig(const ObjectTree& tree, std::string_view rig,
                                                 std::string_view camera) {
    const engine::Ref<game::CameraController> controller = tree.Add<game::CameraController>(rig);
    tree.Add<engine::Camera>(camera);
    engine::Ref<engine::AnimatorController> looks = engine::NewObject<engine::AnimatorController>();
    looks->set_name("Camera");
    // No transition reads this bool. It is declared so that code setting it finds a parameter of
    // that name.
    looks->AddParameter(game::Character::kPowerUpCameraBool, engine::AnimatorControllerParameterType::Bool);
    looks->AddParameter(game::Vitals::kPlayerHurtTrigger, engine::AnimatorControllerParameterType::Trigger);
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    engine::AnimatorState still;
    still.name = "Still";
    engine::AnimatorState hurt;
    hurt.name = "Hurt";
    layer.states = {still, hurt};
    layer.defaultState = "Still";
    // Once entered, Hurt has no way back to Still, so a test can check it any number of frames
    // later.
    layer.anyStateTransitions.push_back(
        To("Hurt", game::Vitals::kPlayerHurtTrigger, engine::AnimatorConditionMode::If));
    looks->AddLayer(layer);
    tree.Add<engine::Animator>(camera)->set_runtimeAnimatorController(looks);
    tree[camera]->set_tag(engine::ProjectSettings::kMainCameraTag);
    // The position is local, so a camera placed under the rig keeps this distance of 10 units as
    // the rig moves.
    tree[camera]->get_transform()->set_localPosition({0.0f, 0.0f, -10.0f});
    return controller;
}

}  // namespace testkit
