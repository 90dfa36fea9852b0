// The animator state behaviours of a character: the flag behaviour's enter and exit steps with the flag
// operations, the afterimage and move-restriction behaviours, and a flag state played through ticks.
#include "game/characters/CharacterStateFlags.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/object/Transform.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterAfterimageState.h"
#include "game/core/GameRoot.h"
#include "game/objects/MoveRestrictionState.h"
#include "tests/support/ActionKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

constexpr const char* kInsideBool = "Inside";

/// The plain character controller with a state "Inside", entered and left at once as the bool "Inside"
/// goes on and off, carrying `behaviours`.
Ref<engine::AnimatorController> StateController(
    const std::vector<Ref<engine::StateMachineBehaviour>>& behaviours) {
    // The plain controller serves as a template: its parameters, clips and first layer are carried
    // into a new controller, and the extra state is added to that copy of the layer.
    const Ref<engine::AnimatorController> plain = testkit::CharacterController();
    Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    for (const engine::AnimatorControllerParameter& parameter : plain->get_parameters()) {
        controller->AddParameter(parameter.name, parameter.type);
    }
    controller->AddParameter(kInsideBool, engine::AnimatorControllerParameterType::Bool);
    controller->AddParameter(Character::kExtraBool, engine::AnimatorControllerParameterType::Bool);
    for (const Ref<engine::AnimationClip>& clip : plain->get_clipLibrary()) {
        controller->AddClip(clip);
    }
    engine::AnimatorControllerLayer layer = plain->get_layers().front();
    engine::AnimatorState inside;
    inside.name = "Inside";
    // The clip is found by name, so "idle" has to be among the clips copied above. What it shows
    // does not matter here; the state exists to carry the behaviours.
    inside.clip = "idle";
    inside.behaviours = behaviours;
    engine::AnimatorStateTransition out;
    out.destinationState = "Idle";
    // Leaving depends only on the bool going off, with no other condition, so a test decides
    // exactly how long the state lasts.
    out.conditions.push_back({engine::AnimatorConditionMode::IfNot, kInsideBool});
    inside.transitions.push_back(out);
    layer.states.push_back(inside);
    engine::AnimatorStateTransition in;
    in.destinationState = "Inside";
    // The transition starts from any state, including "Inside" itself. If it could lead back to
    // itself, it would fire again for as long as the bool is on, and the behaviours would get
    // repeated exits and enters.
    in.canTransitionToSelf = false;
    in.conditions.push_back({engine::AnimatorConditionMode::If, kInsideBool});
    layer.anyStateTransitions.push_back(in);
    controller->AddLayer(layer);
    return controller;
}

// Tests use the hero in two ways: some call the behaviour's hooks directly to look at single
// steps, others put the behaviour into a controller and let ticks drive the animator through it.
class CharacterStateFlagsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
    }

    /// A scene with the fighter "Hero" under the game root (so the clock steps its animator) playing
    /// `controller` (the kit's plain one when null).
    void Load(const Ref<engine::RuntimeAnimatorController>& controller = nullptr) {
        scene = testkit::LoadCoreScene(world(), "Rig(Camera)", testkit::FighterLayout("Hero"),
                                       [&controller](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           testkit::AddFighter(t, "Hero", controller);
                                       });
        // The hero is fetched after a frame without ticks, so the tests start from a loaded scene
        // with no game step taken.
        world().RunFrame(0.02, 0);
        hero = scene.tree["Hero"]->GetComponent<Character>();
    }

    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }
    // The hook is called directly with an empty state info and layer 0; the animator does not
    // change state. This isolates the flag operations from transitions and timing.
    void Enter(CharacterStateFlags& flags) { flags.OnStateEnter(hero->animator, {}, 0); }
    void Exit(CharacterStateFlags& flags) { flags.OnStateExit(hero->animator, {}, 0); }

    testkit::CoreScene scene;
    Ref<Character> hero;
};

TEST_F(CharacterStateFlagsTest, EachFlagGoesOnAtEnterAndOffAtExitAndNothingElseMoves) {
    Load();
    struct Case {
        const char* flag;
        bool CharacterStateFlags::*enter;
        bool CharacterStateFlags::*exit;
        bool Character::*field;
    };
    // Each row pairs an enter option and an exit option with the character field they drive, as
    // pointers to members, so one loop can cover them all. The motion row is the uneven one:
    // pinning in place turns `motionActive` on and ending the motion turns it off. A new flag
    // needs a row here, or neither its own steps nor its side effects are checked.
    const Case cases[] = {
        {"jump lock", &CharacterStateFlags::enterJumpLock, &CharacterStateFlags::exitJumpLock,
         &Character::jumpLocked},
        {"movement lock", &CharacterStateFlags::enterMovementLock, &CharacterStateFlags::exitMovementLock,
         &Character::movementLocked},
        {"attack lock", &CharacterStateFlags::enterAttackLock, &CharacterStateFlags::exitAttackLock,
         &Character::attackLocked},
        {"invulnerable", &CharacterStateFlags::enterInvulnerable, &CharacterStateFlags::exitInvulnerable,
         &Character::invulnerable},
        {"busy", &CharacterStateFlags::enterBusy, &CharacterStateFlags::exitBusy, &Character::busy},
        {"hit-turn lock", &CharacterStateFlags::enterHitTurnLock, &CharacterStateFlags::exitHitTurnLock,
         &Character::hitTurnLock},
        {"exposed", &CharacterStateFlags::enterExposed, &CharacterStateFlags::exitExposed,
         &Character::exposed},
        {"hit immune", &CharacterStateFlags::enterHitImmune, &CharacterStateFlags::exitHitImmune,
         &Character::hitImmune},
        {"motion", &CharacterStateFlags::enterPinInPlace, &CharacterStateFlags::exitEndMotion,
         &Character::motionActive},
    };
    // Gives the names of all other flags that are on, so a failure says which one was touched by
    // mistake. A row is recognised by its address in the table, which is why the loops must go by
    // reference.
    const auto others = [&](const Case& self) {
        std::string on;
        for (const Case& c : cases) {
            if (&c != &self && (*hero).*c.field) {
                on += std::string(c.flag) + " ";
            }
        }
        return on;
    };
    for (const Case& c : cases) {
        // A fresh behaviour per row keeps options from earlier rows out of the way, so exactly one
        // option is on at each step.
        const Ref<CharacterStateFlags> flags = engine::NewObject<CharacterStateFlags>();
        flags->owner = hero;
        flags.Get()->*c.enter = true;
        Enter(*flags);
        EXPECT_TRUE((*hero).*c.field) << c.flag;
        EXPECT_EQ(others(c), "") << c.flag;
        Exit(*flags);
        EXPECT_TRUE((*hero).*c.field) << c.flag << ": an enter-only state leaves the flag on";
        // The flag is still on from the first half. With the enter option off, the second enter
        // leaves it alone and the exit alone has to clear it. This also hands a clean hero to the
        // next row, which expects no other flag on.
        flags.Get()->*c.enter = false;
        flags.Get()->*c.exit = true;
        Enter(*flags);
        Exit(*flags);
        EXPECT_FALSE((*hero).*c.field) << c.flag;
    }
    // The movement and hit-turn locks also have animator bools. By now both locks have been set
    // and released, so a bool still on would mean the release did not reach the animator.
    EXPECT_FALSE(hero->animator->GetBool(Character::kMovementLockBool));
    EXPECT_FALSE(hero->animator->GetBool(Character::kHitTurnLockBool));
    EXPECT_TRUE(hero->layerStack.empty()) << "an empty enter layer pushes nothing";
}

TEST_F(CharacterStateFlagsTest, QueuedMovesLayersTheExtraBoolAndTheOwnerLookup) {
    // The extended controller is loaded because it declares the extra bool for certain. The owner
    // is left unset on purpose, so that entering has to find the character itself.
    Load(StateController({}));
    const Ref<CharacterStateFlags> flags = engine::NewObject<CharacterStateFlags>();
    flags->enterQueuedPrimary = "Kick";
    flags->enterQueuedSecondary = "Sweep";
    flags->enterLayer = "Intangible";
    flags->enterExtraBool = true;
    flags->enterMovementLock = true;
    // The hero is made to walk first, so the lock has something to stop. It clears the moving
    // state, the move speed and the horizontal velocity but keeps the vertical one: (1500, 300)
    // becomes (0, 300), so a lock in the air does not halt a jump or fall.
    hero->ApplyMoving(true);
    hero->currentMoveSpeed = 1500;
    hero->velocity = FixInt2(1500, 300);
    Enter(*flags);
    EXPECT_EQ(flags->owner, hero) << "taken from the animator's object";
    EXPECT_EQ(hero->queuedPrimaryAnimation, "Kick");
    EXPECT_EQ(hero->queuedSecondaryAnimation, "Sweep");
    EXPECT_EQ(hero->layerStack, (std::vector<std::string>{"Intangible"}));
    EXPECT_TRUE(hero->animator->GetBool(Character::kExtraBool));
    EXPECT_TRUE(hero->animator->GetBool(Character::kMovementLockBool));
    EXPECT_FALSE(hero->get_IsMoving()) << "the lock stops the walk";
    EXPECT_EQ(hero->velocity, FixInt2(0, 300));
    EXPECT_EQ(hero->currentMoveSpeed, 0);

    flags->exitClearQueuedPrimary = true;
    flags->exitClearQueuedSecondary = true;
    flags->exitPopLayer = true;
    // For the exit options true means "do this step", not "set this value": `exitExtraBool` on
    // turns the animator's bool off. The enter options are still on here, but they play no part in
    // an exit.
    flags->exitExtraBool = true;
    Exit(*flags);
    EXPECT_EQ(hero->queuedPrimaryAnimation, "");
    EXPECT_EQ(hero->queuedSecondaryAnimation, "");
    EXPECT_TRUE(hero->layerStack.empty());
    EXPECT_FALSE(hero->animator->GetBool(Character::kExtraBool));
}

TEST_F(CharacterStateFlagsTest, AFlagStateKeepsItsFlagExactlyWhileTheAnimatorIsInIt) {
    const Ref<CharacterStateFlags> flags = engine::NewObject<CharacterStateFlags>();
    flags->enterBusy = true;
    flags->exitBusy = true;
    const Ref<CharacterAfterimageState> trail = engine::NewObject<CharacterAfterimageState>();
    Load(StateController({flags, trail}));
    std::string seen;
    // The first step shows the flags off before the state is ever entered. Two steps inside in a
    // row give BT twice, so staying keeps both effects on, and the second visit shows that they
    // can be switched on again after an exit.
    for (const bool inside : {false, true, true, false, true, false}) {
        // The bool is set before the tick, and the result is read right after it. The transition
        // and the behaviour's step must therefore both happen within that one tick, on the way in
        // as well as out.
        hero->animator->SetBool(kInsideBool, inside);
        Tick();
        seen += hero->get_IsBusy() ? 'B' : '-';
        seen += hero->IsAfterimageOn() ? 'T' : '-';
    }
    EXPECT_EQ(seen, "--BTBT--BT--");
}

TEST_F(CharacterStateFlagsTest, ClearingInvulnerabilityUnlessPlayerSparesARegisteredPlayer) {
    Load();
    hero->SetInvulnerable();
    scene.root->AddPlayerAt(hero, 0);
    hero->ClearInvulnerableUnlessPlayer();
    EXPECT_TRUE(hero->invulnerable);
    // Only the registration changes between the two calls, so it alone decides whether
    // invulnerability is kept.
    scene.root->players.clear();
    hero->ClearInvulnerableUnlessPlayer();
    EXPECT_FALSE(hero->invulnerable);
}

TEST_F(CharacterStateFlagsTest, AMoveRestrictionBlocksItsMovesWhileItsStatePlaysAndLiftsTheOthers) {
    const Ref<MoveRestrictionState> restriction = engine::NewObject<MoveRestrictionState>();
    restriction->moves = {"Kick"};
    Load(StateController({restriction}));
    hero->animator->SetBool(kInsideBool, true);
    Tick();
    EXPECT_TRUE(hero->IsMoveBlocked("Kick"));
    // Three kinds of block are now active: "Kick" from the running state, "Punch" set directly and
    // "Dive" held until landing. Lifting removes only the direct one.
    hero->BlockMove("Punch");
    hero->BlockMoveUntilLanding("Dive");
    hero->LiftMoveRestrictions();
    EXPECT_TRUE(hero->IsMoveBlocked("Kick")) << "its own list stays";
    EXPECT_FALSE(hero->IsMoveBlocked("Punch"));
    EXPECT_TRUE(hero->IsMoveBlocked("Dive")) << "landing frees it";
    hero->animator->SetBool(kInsideBool, false);
    Tick();
    EXPECT_FALSE(hero->IsMoveBlocked("Kick"));
    // Once the state has ended, the same lift does nothing and "Punch" stays blocked. Lifting
    // works only while a restriction is active, so code that relies on it must call it before the
    // state exits.
    hero->BlockMove("Punch");
    hero->LiftMoveRestrictions();
    EXPECT_TRUE(hero->IsMoveBlocked("Punch")) << "no restriction is active";
}

TEST_F(CharacterStateFlagsTest, ARestrictionUntilLandingOutlastsItsState) {
    const Ref<MoveRestrictionState> restriction = engine::NewObject<MoveRestrictionState>();
    restriction->moves = {"Kick"};
    restriction->untilLanding = true;
    Load(StateController({restriction}));
    hero->animator->SetBool(kInsideBool, true);
    Tick();
    hero->animator->SetBool(kInsideBool, false);
    Tick();
    // Without `untilLanding`, leaving the state frees the move, as the test above shows. Here the
    // move sits in `blockedUntilLanding` instead, so the exit does not touch it and only clearing
    // the air moves frees it.
    EXPECT_TRUE(hero->IsMoveBlocked("Kick"));
    EXPECT_EQ(hero->blockedUntilLanding.count("Kick"), 1u);
    hero->ClearAirMoves();
    EXPECT_FALSE(hero->IsMoveBlocked("Kick"));
}

}  // namespace
}  // namespace game
