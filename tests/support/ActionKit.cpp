// The action test kit.
#include "tests/support/ActionKit.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/SceneInstance.h"
#include "game/data/JsonObject.h"
#include "game/data/SaveManager.h"
#include "game/input/PlayerSlot.h"
#include "game/objects/AfterimageTrail.h"
#include "game/objects/CurveMotionState.h"

namespace testkit {

namespace {

/// Writes "move:<stateName>" to the call journal when its state is entered.
class MoveEntryRecorder : public engine::StateMachineBehaviour {
    ENGINE_TYPE(MoveEntryRecorder, engine::StateMachineBehaviour, "Test.MoveEntryRecorder")

public:
    std::string stateName;

    static void Reflect(engine::Reflector<MoveEntryRecorder>& v) {
        v.field("stateName", &MoveEntryRecorder::stateName);
    }

    // Runs on entry to the state, so a move that restarts through its trigger is written again,
    // and a trigger that has not been acted on yet writes nothing.
    void OnStateEnter(engine::Ref<engine::Animator>, const engine::AnimatorStateInfo&, int32_t) override {
        CallJournal::Record("move:" + stateName);
    }
};

// Makes a clip with a name and a length and no content. The length of one second matters to the
// states built below, which leave at exit time 1.
engine::Ref<engine::AnimationClip> Clip(const std::string& name) {
    engine::Ref<engine::AnimationClip> clip = engine::NewObject<engine::AnimationClip>();
    clip->set_name(name);
    clip->set_length(1.0f);
    clip->set_isLooping(true);
    return clip;
}

}  // namespace

// The names become parameters, states and clips in ActionController, so they must differ from each
// other and from what the plain controller already has, such as the Hit trigger or the Idle state.
std::vector<std::string> ActionMoves() {
    using game::Character;
    using game::PlayerSlot;
    return {Character::kPrimaryTrigger,
            Character::kSecondaryTrigger,
            Character::kSpecialTrigger,
            Character::kPickUpTrigger,
            Character::kJumpTrigger,
            Character::kGroundTrigger,
            Character::kEscapeTrigger,
            Character::kBoostTrigger,
            Character::kExtraTrigger,
            Character::kPickUpMoveName,
            "Kick",
            PlayerSlot::kSpecialPressMove,
            PlayerSlot::kSpecialReleaseMove,
            PlayerSlot::kEntrancePrimaryMove,
            PlayerSlot::kEntranceSecondaryMove};
}

// Builds a new controller from the plain one and adds the moves to a copy of its layer. Setting
// the trigger Kick, for example, leads from any state to the state Kick, whose recorder writes
// "move:Kick", and the exit transition then returns to Idle.
engine::Ref<engine::AnimatorController> ActionController(const std::vector<std::string>& moves) {
    // Comes ahead of the NewObject calls for recorders in the loop.
    engine::TypeRegistry::Register<MoveEntryRecorder>();
    // The plain character controller: its parameters, clips and states, then the moves.
    const engine::Ref<engine::AnimatorController> plain = CharacterController();
    engine::Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    controller->set_name("Actions");
    for (const engine::AnimatorControllerParameter& parameter : plain->get_parameters()) {
        controller->AddParameter(parameter.name, parameter.type);
    }
    for (const engine::Ref<engine::AnimationClip>& clip : plain->get_clipLibrary()) {
        controller->AddClip(clip);
    }
    // A copy of the first layer, so states added here do not reach the plain controller's own
    // list. The Idle state that moves return to comes from this layer.
    engine::AnimatorControllerLayer layer = plain->get_layers().front();
    for (const std::string& move : moves) {
        controller->AddParameter(move, engine::AnimatorControllerParameterType::Trigger);
        controller->AddClip(Clip(move));
        controller->AddClip(Clip(move + game::CommonUtils::kClipSuffix));
        engine::AnimatorState state;
        state.name = move;
        state.clip = move;
        // One recorder for each move, since the name it writes is stored in the object itself.
        const engine::Ref<MoveEntryRecorder> recorder = engine::NewObject<MoveEntryRecorder>();
        recorder->stateName = move;
        state.behaviours.push_back(recorder);
        engine::AnimatorStateTransition back;
        back.destinationState = "Idle";
        // Leaves without a condition once the clip has played through. With one-second clips, exit
        // time 1 is one second after entry at normal speed.
        back.hasExitTime = true;
        back.exitTime = 1.0f;
        state.transitions.push_back(back);
        layer.states.push_back(state);
        // No transition leads into this state or out of it. It refers by name to the second clip
        // added above, for example Kick_alt.
        engine::AnimatorState air;
        air.name = move + game::CommonUtils::kClipSuffix;
        air.clip = air.name;
        layer.states.push_back(air);
        engine::AnimatorStateTransition to;
        to.destinationState = move;
        engine::AnimatorCondition condition;
        condition.parameter = move;
        to.conditions.push_back(condition);
        // Placed in the any-state list, so a move can interrupt another move or the Hurt state,
        // which has no exit of its own.
        layer.anyStateTransitions.push_back(to);
    }
    // The layer is handed over last, when its states and transitions are complete.
    controller->AddLayer(layer);
    return controller;
}

// The new clips carry the prefix hero_, so a test can tell an overridden slot from the base clip:
// Kick then plays hero_Kick. Slots must be named as the base controller names its clips.
engine::Ref<engine::AnimatorOverrideController> MoveSet(const engine::Ref<engine::AnimatorController>& base,
                                                        const std::vector<std::string>& mapped) {
    engine::Ref<engine::AnimatorOverrideController> moves =
        engine::NewObject<engine::AnimatorOverrideController>(
            engine::Ref<engine::RuntimeAnimatorController>(base));
    for (const std::string& slot : mapped) {
        moves->SetClip(slot, Clip("hero_" + slot));
    }
    return moves;
}

// For the name Ann this gives "Ann(AnnBody AnnHurt)", or "-Ann(AnnBody AnnHurt)" as a prefab.
// AddFighter looks up those three object names, so the two must stay in step.
std::string FighterLayout(std::string_view name, bool prefab) {
    const std::string n(name);
    return (prefab ? "-" : "") + n + "(" + n + "Body " + n + "Hurt)";
}

engine::Ref<game::Character> AddFighter(const ObjectTree& tree, std::string_view name,
                                        const engine::Ref<engine::RuntimeAnimatorController>& moves,
                                        const CharacterParts& parts) {
    CharacterParts withMoves = parts;
    // Replaces whatever controller the parts named. A null value is passed on as well, and
    // AddCharacter then builds the plain controller.
    withMoves.controller = moves;
    const engine::Ref<game::Character> character = AddCharacter(tree, name, withMoves);
    const engine::Ref<engine::GameObject> hurt = tree[std::string(name) + "Hurt"];
    // The layer is found by name, so the project layers have to be installed before a fighter is
    // added.
    hurt->set_layer(engine::ProjectSettings::NameToLayer(game::Character::kDefaultLayerName));
    const engine::Ref<engine::BoxCollider2D> box = hurt->AddComponent<engine::BoxCollider2D>();
    box->set_isTrigger(true);
    box->set_size({1.0f, 1.5f});
    // Half the height of 1.5, which puts the lower edge of the box at the object's origin, level
    // with the body collider.
    box->set_offset({0.0f, 0.75f});
    hurt->AddComponent<game::Vitals>();
    tree[name]->AddComponent<game::AfterimageTrail>();
    return character;
}

engine::Ref<game::SaveManager> DormantSaveManager(const ObjectTree& tree, std::string_view holder) {
    const engine::Ref<game::SaveManager> save = tree.Add<game::SaveManager>(holder);
    // Published by hand, since the holder stays inactive. The document is assigned afterwards, so
    // code that finds the instance must not run between these two steps.
    game::PublishInstance(game::SaveManager::Instance, save.Get(), "game.SaveManager");
    save->document = std::make_shared<game::JsonObject>();
    return save;
}

// Zero time lets pending triggers be acted on without moving any clip towards its exit time.
// Whatever else is written to the journal during the step is returned too.
std::vector<std::string> StartedMoves(const engine::Ref<engine::Animator>& animator) {
    CallJournal::Take();
    animator->Update(0.0f);
    return CallJournal::Take();
}

}  // namespace testkit
