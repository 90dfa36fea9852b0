// Hit and block reactions by kind, hit-turn lock and hold; the death and the silent death; the follow-up
// by mode flag (blink and release, player out, all players out); release while quitting; the respawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/SpawnRegistry.h"
#include "game/core/SpawnTag.h"
#include "game/data/GameDatabase.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/LootDropper.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

/// The reaction triggers the character fires, each leading from any state of layer "Reaction" to a state
/// of its own name playing a clip of that name.
const char* const kReactions[] = {Character::kLaunchTrigger,    Character::kHeavyHitTrigger,
                                  Character::kKnockDownTrigger, Character::kBlockTrigger,
                                  Character::kGrabbedTrigger,   Character::kReleasedTrigger};

// Builds two layers whose order the fixture relies on: the base layer is index 0 and "Reaction"
// index 1, as `Reaction` reads them. Starting from a controller without layers keeps those indices
// fixed.
Ref<engine::AnimatorController> ReactionController() {
    Ref<engine::AnimatorController> controller = testkit::CharacterControllerWithoutLayers();
    controller->AddLayer(testkit::CharacterBaseLayer());
    engine::AnimatorControllerLayer layer;
    layer.name = "Reaction";
    layer.defaultState = "None";
    engine::AnimatorState none;
    none.name = "None";
    none.clip = "idle";
    layer.states.push_back(none);
    for (const char* name : kReactions) {
        controller->AddParameter(name, engine::AnimatorControllerParameterType::Trigger);
        // The clip shares the trigger's name, which lets the override test replace the heavy-hit
        // clip by that same name.
        controller->AddClip(testkit::MakeClip(name, 1.0f, true));
        engine::AnimatorState state;
        state.name = name;
        state.clip = name;
        layer.states.push_back(state);
        engine::AnimatorStateTransition to;
        to.destinationState = name;
        // A reaction that is already playing is not entered again by its own trigger.
        to.canTransitionToSelf = false;
        engine::AnimatorCondition condition;
        condition.mode = engine::AnimatorConditionMode::If;
        condition.parameter = name;
        to.conditions.push_back(condition);
        layer.anyStateTransitions.push_back(to);
    }
    controller->AddLayer(layer);
    return controller;
}

/// Notes the player-out messages broadcast over the stage.
class OutListener : public engine::MonoBehaviour {
    ENGINE_TYPE(OutListener, engine::MonoBehaviour, "Test.OutListener")

public:
    // Kept in order of arrival, so a test compares the whole list and notices an extra message as
    // well as a missing one.
    std::vector<std::string> heard;
    void OnPlayerOut(int32_t id) { heard.push_back("out " + std::to_string(id)); }
    void OnAllPlayersOut() { heard.emplace_back("all out"); }
    static void Reflect(engine::Reflector<OutListener>& v) {
        // The methods are bound to the character's own message names, so a broadcast finds them by
        // name; a listener left out here would hear nothing and the tests on the follow-up would
        // fail.
        v.method(Character::kPlayerOutMessage, &OutListener::OnPlayerOut)
            .method(Character::kAllPlayersOutMessage, &OutListener::OnAllPlayersOut);
    }
};

/// Under the game root: "Hero" (with its hurtbox's vitals and a loot dropper of "Coin" and, for recovery,
/// "Potion"; no gravity, facing right at (0, 3)), a "Home" it stands under, a "Holder" at (2, 4) and
/// "Mate" at (-3, 3); a loaded stage with an `OutListener`; the HUD and the game database.
class CharacterHitReactionTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // The type has to be known before `Build` adds the component. It is done here and not in
        // `Build`, which the table tests call again after `RestartWorld`.
        engine::TypeRegistry::Register<OutListener>();
        Build();
    }

    // Sets up a fresh scene and points the fixture's members at it. Tests that run a table call
    // `RestartWorld` and then this for each row, so nothing a previous row did to the hero, the
    // HUD or the listener carries over.
    void Build() {
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(
            world(), "Rig(Camera) Ui(Hud) Stage -Coin -Potion",
            "Home Holder Hero(HeroBody HeroHurt HeroLoot) " + testkit::CharacterLayout("Mate", false, true),
            [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                hud = t.Add<HudPanel>("Hud");
                t.Add<PanelManager>("Ui")->hudPanel = hud;
                stage = t.Add<StageController>("Stage");
                listener = t.Add<OutListener>("Stage");
                database = t.Add<GameDatabase>("Managers");
                testkit::CharacterParts parts;
                parts.controller = ReactionController();
                testkit::AddCharacter(t, "Hero", parts)->gravityScale = 0.0f;
                vitals = testkit::AddHurtbox(t, "HeroHurt");
                loot = t.Add<LootDropper>("HeroLoot");
                loot->drops = {t["Coin"]};
                loot->recoveryDrops = {t["Potion"]};
                // The spawn names are what the loot tests count by, so coins and potions must
                // differ here.
                t.Add<SpawnTag>("Coin")->spawnName = "coin";
                t.Add<SpawnTag>("Potion")->spawnName = "potion";
                testkit::CharacterParts mateParts;
                mateParts.spawnName = "mate";
                testkit::AddCharacter(t, "Mate", mateParts)->gravityScale = 0.0f;
                mateVitals = testkit::AddHurtbox(t, "MateHurt");
                t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
                t["Mate"]->get_transform()->set_position({-3.0f, 3.0f, 0.0f});
                t["Holder"]->get_transform()->set_position({2.0f, 4.0f, 0.0f});
            });
        // The listener sits on this stage's object, and the stage is made the current one so that
        // player-out messages sent over it are heard.
        scene.levels->currentStage = stage;
        hero = scene.tree["Hero"]->GetComponent<Character>();
        mate = scene.tree["Mate"]->GetComponent<Character>();
        home = scene.tree["Home"]->get_transform();
        holder = scene.tree["Holder"]->get_transform();
        // Done before the first frame, so "Home" is the parent a later `AttachTo` remembers and a
        // release returns to.
        hero->SetParent(home);
        world().RunFrame(0.02, 0);  // starts everything
        Tick();                     // the animators enter their first states
    }

    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    /// The reaction the animator played on the last tick: a reaction state, "Hurt" (the light hit's
    /// state on the base layer) or "None".
    std::string Reaction() const {
        // Layer 1 is asked first and wins: a character can be in "Hurt" on the base layer while a
        // reaction plays, as after `Die` with a curve follow-up, and then the reaction is
        // reported.
        const engine::AnimatorStateInfo info = hero->animator->GetCurrentAnimatorStateInfo(1);
        for (const char* name : kReactions) {
            if (info.IsName(name)) {
                return name;
            }
        }
        return hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Hurt") ? "Hurt" : "None";
    }

    // A hit from the left with fixed values, so tests can trace them: 2 bounces and a velocity of
    // (3, 4), which a launch turns into 2 and (3000, 4000).
    void Hit(int32_t kind) {
        hero->HitReaction(true, kind, 2, 3.0f, 4.0f, 0.5f,
                          engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f), engine::AnimationCurve());
    }

    /// Despawned: parked, and destroyed at the end of the frame (the hero is not from the pool).
    bool Released() const { return !hero || !hero->get_gameObject()->get_activeSelf(); }

    testkit::CoreScene scene;
    Ref<HudPanel> hud;
    Ref<StageController> stage;
    Ref<OutListener> listener;
    Ref<Character> hero, mate;
    Ref<Vitals> vitals, mateVitals;
    Ref<LootDropper> loot;
    Ref<GameDatabase> database;
    Ref<engine::Transform> home, holder;
};

TEST_F(CharacterHitReactionTest, HitsTurnTriggerDetachAndPushByKindLockAndHold) {
    // What the rows show: kinds 1 to 3 turn the hero and free it from a holder, whatever the turn
    // lock says. Kind 0 turns it only when it is neither locked nor held, and never frees it. Kind
    // 4 pushes without turning. Kind 7, which has no reaction of its own, still turns a free hero
    // and locks its movement but fires no trigger.
    struct Case {
        int32_t kind;
        bool hitTurnLock;
        bool held;
        bool turns;
        const char* reaction;
        bool stillHeld;
        bool pushed;
    };
    // The attacker is on the left (pushRight): a turn faces left.
    const Case cases[] = {
        {0, false, false, true, "Hurt", false, false},
        {0, true, false, false, "Hurt", false, false},
        {0, false, true, false, "Hurt", true, false},
        {0, true, true, false, "Hurt", true, false},
        {1, false, false, true, Character::kLaunchTrigger, false, false},
        {1, false, true, true, Character::kLaunchTrigger, false, false},
        {2, true, false, true, Character::kKnockDownTrigger, false, false},
        {2, false, true, true, Character::kKnockDownTrigger, false, false},
        {3, true, false, true, Character::kKnockDownTrigger, false, false},
        {3, true, true, true, Character::kKnockDownTrigger, false, false},
        {4, false, false, false, "None", false, true},
        {4, true, false, false, "None", false, true},
        {4, false, true, false, "None", true, true},
        {7, false, false, true, "None", false, false},
        {7, false, true, false, "None", true, false},
    };
    for (const Case& c : cases) {
        // A hit leaves locks, pushes, armed curves and parents behind, so each row needs its own
        // world.
        RestartWorld();
        Build();
        if (c.held) {
            // Attached through the real call, which remembers "Home" as the parent to return to;
            // the rows where the hold ends check for it below.
            hero->AttachTo(false, holder, false);
        }
        hero->hitTurnLock = c.hitTurnLock;
        // A tumble already running when the hit lands, so the check on `tumbling` below also shows
        // that the other kinds do not leave it going.
        hero->StartTumble(0, FixInt2(1000, 0));
        Hit(c.kind);
        // The reaction trigger is set during the hit but the animator changes state on the tick,
        // so `Reaction` is only meaningful after this.
        Tick();
        const std::string label =
            "kind " + std::to_string(c.kind) + (c.hitTurnLock ? " locked" : "") + (c.held ? " held" : "");
        // The hero starts facing right, so facing left afterwards means exactly that it turned.
        EXPECT_EQ(hero->get_FacingLeft(), c.turns) << label;
        EXPECT_EQ(Reaction(), c.reaction) << label;
        EXPECT_EQ(hero->attached, c.stillHeld) << label;
        // The parent has to agree with the hold flag: still under the holder, or back under "Home"
        // and not left at the root.
        EXPECT_EQ(hero->get_transform()->get_parent(), c.stillHeld ? holder : home) << label;
        EXPECT_EQ(hero->pushActive, c.pushed) << label;
        if (c.pushed) {
            EXPECT_EQ(hero->pushStartSpeed, hero->pushSpeed) << label;  // away from the attacker
        }
        // A push, kind 4, is the one reaction in the table that leaves the hero free to move.
        EXPECT_EQ(hero->movementLocked, c.kind != 4) << label;
        EXPECT_EQ(hero->tumbling, c.kind == 1) << label;
        // Kinds 2 and 3 move the hero by curve. The curve is handed to the runner and still waits
        // there after the tick, so `armed` is the flag to check rather than `curveActive`.
        EXPECT_EQ(hero->curveRunner->armed, c.kind == 2 || c.kind == 3) << label;
    }
}

TEST_F(CharacterHitReactionTest, ALaunchTumblesWithTheHitsVelocityAndBounces) {
    Hit(1);
    EXPECT_TRUE(hero->tumbling);
    // Checked before any tick, while the bounce count and velocity are still those the hit handed
    // over.
    EXPECT_EQ(hero->bouncesLeft, 2);
    EXPECT_EQ(hero->tumbleVelocity, FixInt2(3000, 4000));
}

TEST_F(CharacterHitReactionTest, AHeavyHitPlaysItsOwnTriggerWhenTheControllerOverridesItsClip) {
    // The plain controller answers kind 2 with the knock-down trigger, as the table test shows;
    // overriding the heavy-hit clip is what switches the hero to the heavy-hit trigger.
    const Ref<engine::AnimatorOverrideController> overrides =
        engine::NewObject<engine::AnimatorOverrideController>();
    overrides->set_runtimeAnimatorController(hero->animator->get_runtimeAnimatorController());
    // Keyed by the name of the clip being replaced, which `ReactionController` made equal to the
    // trigger's name.
    overrides->SetClip(Character::kHeavyHitTrigger, testkit::MakeClip("heavy", 1.0f, true));
    hero->animator->set_runtimeAnimatorController(overrides);
    // The hero is set up again after the swap, so the state behaviours it works with are those of
    // the new controller.
    hero->InitStateBehaviours();
    // Lets the animator enter its first states under the new controller before the hit, as `Build`
    // does for the old one.
    Tick();
    Hit(2);
    Tick();
    EXPECT_EQ(Reaction(), Character::kHeavyHitTrigger);
}

TEST_F(CharacterHitReactionTest, ABlockTurnsAndBlocksUnlessHeldOrHitImmune) {
    // Being held stops both the turn and the trigger, while hit immunity stops only the trigger.
    // Movement is locked in all three rows.
    struct Case {
        bool held;
        bool hitImmune;
        bool turns;
        const char* reaction;
    };
    const Case cases[] = {
        {false, false, true, Character::kBlockTrigger},
        {false, true, true, "None"},
        {true, false, false, "None"},
    };
    for (const Case& c : cases) {
        RestartWorld();
        Build();
        if (c.held) {
            hero->AttachTo(false, holder, false);
        }
        hero->hitImmune = c.hitImmune;
        hero->BlockReaction(true);
        Tick();
        const std::string label = std::string(c.held ? "held" : "free") + (c.hitImmune ? " immune" : "");
        EXPECT_EQ(hero->get_FacingLeft(), c.turns) << label;
        EXPECT_EQ(Reaction(), c.reaction) << label;
        EXPECT_TRUE(hero->movementLocked) << label;
        // Unlike hits of kinds 1 to 3, a block never breaks a hold.
        EXPECT_EQ(hero->attached, c.held) << label;
        EXPECT_FALSE(hero->pushActive) << label;
    }
}

TEST_F(CharacterHitReactionTest, NeitherHitsNorBlocksReachAnInvulnerableOrDeadCharacter) {
    // The two flags are set in opposition, first invulnerable and alive, then vulnerable and dead,
    // so each guard is tested without help from the other. The same hero serves both passes
    // because nothing may have changed it.
    for (bool invulnerable : {true, false}) {
        hero->invulnerable = invulnerable;
        hero->dead = !invulnerable;
        // The three calls together would disturb everything checked below: kind 3 and the block
        // turn, trigger and lock, and kind 4 pushes.
        Hit(3);
        hero->BlockReaction(true);
        Hit(4);
        Tick();
        EXPECT_FALSE(hero->get_FacingLeft());
        EXPECT_EQ(Reaction(), "None");
        EXPECT_FALSE(hero->movementLocked);
        EXPECT_FALSE(hero->pushActive);
    }
}

TEST_F(CharacterHitReactionTest, ADeathLeavesAnyCarrierTurnsFallsAndDropsTheHudsEnemyBar) {
    // The tumble, the power-up and the HUD's tracked enemy are set first because the death has to
    // clear each of them.
    hero->StartTumble(2, FixInt2(1000, 0));
    hero->powerUpActive = true;
    hero->powerUpDuration = 500;
    hud->UpdateTrackedEnemyHealth(hero, 1.0f, 10.0f);
    hero->OnDeath(engine::AnimationCurve(), engine::AnimationCurve(), true, 0.4f);
    EXPECT_TRUE(hero->get_IsDead());
    // The hero was not held, only standing under "Home"; dying takes it out to the game root. A
    // held hero goes to its former parent instead, as the next test shows.
    EXPECT_EQ(hero->get_transform()->get_parent(), scene.root->get_transform());
    // The side flag reads as in a hit: pushed right means the attacker is on the left, so the hero
    // turns left.
    EXPECT_TRUE(hero->get_FacingLeft());
    EXPECT_FALSE(hero->tumbling);
    EXPECT_FALSE(hero->powerUpActive);
    EXPECT_EQ(hero->powerUpDuration, 0);
    EXPECT_TRUE(hero->animator->GetBool(Character::kDeadBool));
    EXPECT_TRUE(hero->curveRunner->armed);
    // The last argument of `OnDeath` reaches the runner unchanged, so an exact comparison of
    // floats is fine.
    EXPECT_EQ(hero->curveRunner->duration, 0.4f);
    EXPECT_FALSE(hud->get_TrackedEnemy());
    Tick();
    EXPECT_EQ(Reaction(), Character::kKnockDownTrigger);
}

TEST_F(CharacterHitReactionTest, AHeldCharacterThatDiesGoesBackUnderItsFormerParent) {
    hero->AttachTo(false, holder, false);
    hero->OnDeath(engine::AnimationCurve(), engine::AnimationCurve(), true, 0.4f);
    EXPECT_FALSE(hero->attached);
    // Here the death ends the hold through the release path, which restores the saved parent and
    // gravity.
    EXPECT_EQ(hero->get_transform()->get_parent(), home);
    EXPECT_EQ(hero->gravityScale, hero->baseGravityScale);
}

TEST_F(CharacterHitReactionTest, UnitsDropLootOnDeathAndPlayersOnlyUnderTheVersusFlag) {
    // Outside versus mode a unit drops and a player does not, and `dropsInVersusMode` is not what
    // decides it. In versus mode that setting decides: off gives 0 coins, on gives 2 for the unit
    // and the player alike.
    struct Case {
        bool versus;
        bool player;
        bool dropsInVersus;
        int32_t coins;
    };
    const Case cases[] = {
        {false, false, true, 2}, {false, true, true, 0}, {true, false, false, 0},
        {true, false, true, 2},  {true, true, true, 2},
    };
    for (const Case& c : cases) {
        RestartWorld();
        Build();
        // The mate is a player in every row, so the player list is never empty, even when the hero
        // counts as a plain unit.
        scene.root->AddPlayer(mate);
        if (c.player) {
            scene.root->AddPlayer(hero);
        }
        scene.root->modeFlagB = c.versus;
        loot->dropsInVersusMode = c.dropsInVersus;
        loot->dropChance = 1.5f;  // every slot: a draw can round up to 1.00
        // Two slots that cannot miss make the expected count exact: 2 coins or none.
        loot->dropSlots = 2;
        hero->OnDeath(engine::AnimationCurve(), engine::AnimationCurve(), true, 0.4f);
        // Rows expecting 0 also show that the "Coin" object the dropper copies from is not itself
        // counted.
        EXPECT_EQ(scene.registry->CountByName("coin"), c.coins)
            << (c.versus ? "versus " : "") << (c.player ? "player" : "unit")
            << (c.dropsInVersus ? " drops" : "");
    }
}

TEST_F(CharacterHitReactionTest, LootLandsOneUnitApartAndLeansToRecoveryWhenThePlayersAreHurt) {
    scene.root->AddPlayer(mate);
    loot->dropChance = 1.5f;
    loot->dropSlots = 3;
    // Reseeding also sets the call count back to zero, which the exact counts here and at the end
    // depend on.
    FixedMath::InitRandom(3);
    loot->Drop();
    // Healthy players: no recovery; each slot draws a chance, a prefab and a recovery chance.
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 6);
    EXPECT_EQ(scene.registry->CountByName("potion"), 0);
    // The order of the list is part of the check: the first coin lands at x 0, the next at -1 and
    // the last at -2, one unit above the hero's height of 3.
    std::vector<engine::Vector3> at;
    for (const Ref<SpawnTag>& coin : scene.registry->FindAllByName("coin")) {
        at.push_back(coin->get_transform()->get_position());
    }
    EXPECT_EQ(at,
              (std::vector<engine::Vector3>{{0.0f, 4.0f, 0.0f}, {-1.0f, 4.0f, 0.0f}, {-2.0f, 4.0f, 0.0f}}));

    // With the blend at 1 and the only player at zero health, recovery is certain, so the 3 slots
    // give 3 potions. None existed before, so the count needs no reset.
    database->lootBlend = 1.0f;
    mateVitals->SetHealth(0.0f);
    loot->Drop();
    EXPECT_EQ(scene.registry->CountByName("potion"), 3);

    // With a zero chance the dropper must stop before drawing at all, which leaves the random
    // sequence untouched for other users.
    loot->dropChance = 0.0f;
    FixedMath::InitRandom(3);
    loot->Drop();
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 0);
}

TEST_F(CharacterHitReactionTest, DieKillsSilentlyOnce) {
    // Puts the hero in several states at once, held, gliding, on a curve and walking, since `Die`
    // has to end them all in a single call.
    hero->AttachTo(false, holder, false);
    hero->GlideTo(false, 5.0f, 3.0f, 0.0f, 1.0f);
    hero->StartCurveMotion(engine::AnimationCurve(), engine::AnimationCurve(), 1.0f);
    // The state the runner asks for when the curve ends; `Die` stops the curve in a way that still
    // requests it, which the tick below confirms.
    hero->curveRunner->exitStateName = "Hurt";
    hero->ApplyMoving(true);
    hero->Die();
    EXPECT_TRUE(hero->get_IsDead());
    EXPECT_FALSE(hero->curveActive);
    EXPECT_FALSE(hero->motionActive);
    EXPECT_FALSE(hero->attached);
    EXPECT_FALSE(hero->get_IsMoving());
    EXPECT_TRUE(hero->animator->GetBool(Character::kDeadBool));
    // `Die` also empties the hurtbox's vitals, where `OnDeath` is tested for the character's side
    // only.
    EXPECT_EQ(vitals->get_Health(), 0.0f);
    EXPECT_TRUE(vitals->Dead);
    Tick();
    EXPECT_TRUE(hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Hurt"));  // the curve's follow-up
    // The release trigger comes from ending the hold; a death through `OnDeath` would show the
    // knock-down here.
    EXPECT_EQ(Reaction(), Character::kReleasedTrigger);                          // no knock-down

    // Only the vitals are revived, the character stays dead. The second `Die` must return early,
    // or it would empty the health again.
    vitals->Revive(true);
    hero->Die();
    EXPECT_EQ(vitals->get_Health(), vitals->MaxHealth);
}

TEST_F(CharacterHitReactionTest, TheDeathBlinkTogglesTheBodyFor75TicksThenReleasesOnce) {
    hero->FinishDeath();
    EXPECT_FALSE(hero->deathBlink);  // alive: nothing
    hero->dead = true;
    hero->FinishDeath();
    ASSERT_TRUE(hero->deathBlink);
    // Keeping the handle lets the test tell "still the same blink" from "a new one was started".
    const engine::Coroutine blink = hero->deathBlink;
    hero->FinishDeath();
    // Clearing the flag by hand removes the first guard, so the next call can be stopped only by
    // the blink that is already running.
    hero->deathProcessed = false;
    hero->FinishDeath();  // a blink already runs
    EXPECT_EQ(hero->deathBlink, blink);

    std::vector<bool> shown;
    for (int32_t tick = 1; tick <= 74; ++tick) {
        // Read before the tick, so `shown[0]` is the body right after `FinishDeath`: hidden at
        // once, before any tick has passed.
        shown.push_back(hero->bodyObject->get_activeSelf());
        Tick();
        // Stops the test here on failure, since the next pass would read a hero that is gone.
        ASSERT_FALSE(Released()) << "tick " << tick;
    }
    // The 75th tick: 15 stretches of 5 ticks are over and the hero is released.
    Tick();
    EXPECT_TRUE(Released());
    // Toggled every 5 ticks, starting hidden.
    for (int32_t tick = 0; tick < 74; ++tick) {
        // For example, index 4 gives 0 and is hidden, index 5 gives 1 and is shown, and index 73
        // gives 14 and is hidden again.
        EXPECT_EQ(shown[tick], (tick / 5) % 2 == 1) << "tick " << tick;
    }
    // The hero was never added as a player, so its end is not announced.
    EXPECT_TRUE(listener->heard.empty());
}

TEST_F(CharacterHitReactionTest, TheFollowUpOfAPlayersDeathFollowsTheModeFlags) {
    // For a player, flag A announces that all are out, with or without flag B; flag B alone
    // announces just that player. A unit blinks under either flag and sends nothing.
    struct Case {
        bool modeA;
        bool modeB;
        bool player;
        std::vector<std::string> heard;
        bool blinks;
    };
    const Case cases[] = {
        {false, true, true, {"out 0"}, false},  {true, false, true, {"all out"}, false},
        {true, true, true, {"all out"}, false}, {true, false, false, {}, true},
        {false, true, false, {}, true},
    };
    for (const Case& c : cases) {
        // A new world also gives an empty listener and a HUD whose refresh count starts at zero,
        // which the exact comparisons below need.
        RestartWorld();
        Build();
        if (c.player) {
            scene.root->AddPlayer(hero);
        }
        scene.root->modeFlagA = c.modeA;
        scene.root->modeFlagB = c.modeB;
        // Set directly, so the follow-up is tested without the loot, turning and curves of a full
        // death.
        hero->dead = true;
        hero->FinishDeath();
        const std::string label =
            std::string(c.modeA ? "A" : "") + (c.modeB ? "B" : "") + (c.player ? " player" : " unit");
        EXPECT_EQ(listener->heard, c.heard) << label;
        EXPECT_EQ(static_cast<bool>(hero->deathBlink), c.blinks) << label;
        // The scoreboard is redrawn once when a single player goes out, and not when everyone is
        // out or a unit dies.
        EXPECT_EQ(hud->get_ScoreboardRefreshes(), c.heard == std::vector<std::string>{"out 0"} ? 1 : 0)
            << label;
    }
}

TEST_F(CharacterHitReactionTest, AReleaseWhileQuittingLeavesTheCharacterAlone) {
    scene.root->AddPlayer(hero);
    // Serves as a marker: a release clears the lock, so finding it still set shows that the first
    // call did nothing.
    hero->movementLocked = true;
    GameRoot::DisableOwnerFallback();
    hero->ReleaseVirtual();
    // The flag is static and outlives this test's world, so leaving it set would change how later
    // tests behave.
    GameRoot::ownerFallbackOff = false;
    EXPECT_TRUE(scene.root->ContainsPlayer(hero));
    EXPECT_TRUE(hero->movementLocked);
    EXPECT_FALSE(Released());

    // Tracked only now, so the second release has something to clear from the HUD.
    hud->UpdateTrackedEnemyHealth(hero, 1.0f, 10.0f);
    hero->ReleaseVirtual();
    EXPECT_FALSE(scene.root->ContainsPlayer(hero));
    // The released hero is destroyed only at the end of the frame, so its fields can still be read
    // here as long as no tick comes between.
    EXPECT_FALSE(hero->movementLocked);
    EXPECT_TRUE(Released());
    EXPECT_FALSE(hud->get_TrackedEnemy());
}

TEST_F(CharacterHitReactionTest, ARespawnRevivesInPlaceWithFullOrReviveHealth) {
    // Both passes use the same hero, so the second also shows that a respawned character can die
    // again.
    for (bool full : {false, true}) {
        hero->Die();
        // Set as a finished follow-up would leave it; if the respawn kept it, the next death would
        // get no follow-up.
        hero->deathProcessed = true;
        hero->Respawn(full, 4.0f, 1.5f, 0.0f);
        EXPECT_FALSE(hero->get_IsDead());
        EXPECT_FALSE(hero->deathProcessed);
        EXPECT_FALSE(hero->animator->GetBool(Character::kDeadBool));
        EXPECT_FALSE(vitals->Dead);
        EXPECT_EQ(hero->get_FixedPosition(), FixInt3(4000, 1500, 0));
        // The death left the health at zero, so the value found is entirely the respawn's: the
        // maximum when full, otherwise the maximum times the revive fraction.
        EXPECT_EQ(vitals->get_Health(),
                  full ? vitals->MaxHealth : vitals->MaxHealth * vitals->ReviveFraction);
    }
}

}  // namespace
}  // namespace game
