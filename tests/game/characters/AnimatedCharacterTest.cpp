// The animator-controller swap: every layer resumes its state and time, the character's bools and
// behaviours survive, a second call does nothing, the kept controller, pooled reuse, a held character let
// go first, and the HUD portrait while an animated player attacks.
#include "game/characters/AnimatedCharacter.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/characters/SwappingVitals.h"
#include "game/characters/Vitals.h"
#include "game/core/GameRoot.h"
#include "game/objects/AttackHitbox.h"
#include "game/objects/CurveMotionState.h"
#include "game/ui/HudPanel.h"
#include "game/ui/PanelManager.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

/// The kit's controller with the release trigger, the swap state on its base layer and a second layer
/// ("Upper": "Rest", "Aim").
Ref<engine::AnimatorController> TwoLayerController(const char* name) {
    // Has to be a new object on each call: it is changed below, and the tests compare the two
    // controllers by identity.
    Ref<engine::AnimatorController> controller = testkit::CharacterController();
    controller->set_name(name);
    controller->AddParameter(Character::kReleasedTrigger, engine::AnimatorControllerParameterType::Trigger);
    engine::AnimatorControllerLayer upper;
    upper.name = "Upper";
    upper.defaultState = "Rest";
    // The swap state is needed on this layer too, since a swap has to resume every layer and not
    // just the base one.
    for (const char* state : {"Rest", "Aim", AnimatorControllerSwapper::kSwapStateName}) {
        engine::AnimatorState s;
        s.name = state;
        // All states share one clip, so they differ by name only and their normalized times run at
        // the same rate.
        s.clip = "idle";
        upper.states.push_back(s);
    }
    controller->AddLayer(upper);
    return controller;
}

class AnimatedCharacterTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        // Both are made before the scene loads, because the callback below already hands
        // `defaults` to the hero.
        defaults = TwoLayerController("Default");
        alternate = TwoLayerController("Alternate");
        scene =
            testkit::LoadCoreScene(world(), "Rig(Camera) Ui(Hud)", "Holder Hero(HeroBody HeroHurt HeroFist)",
                                   [this](const testkit::ObjectTree& t) {
                                       testkit::AddCameraRig(t, "Rig", "Camera");
                                       t.Add<PanelManager>("Ui")->hudPanel = t.Add<HudPanel>("Hud");
                                       testkit::CharacterParts parts;
                                       // Makes the kit add an AnimatedCharacter in place of its
                                       // usual character; the kit only sees the base type.
                                       parts.make = [](const Ref<engine::GameObject>& root) {
                                           return Ref<Character>(root->AddComponent<AnimatedCharacter>());
                                       };
                                       parts.controller = defaults;
                                       testkit::AddCharacter(t, "Hero", parts);
                                       t.Add<engine::BoxCollider2D>("HeroHurt");
                                       t.Add<Vitals>("HeroHurt");
                                       t.Add<engine::BoxCollider2D>("HeroFist")->set_isTrigger(true);
                                       t.Add<AttackHitbox>("HeroFist");
                                       t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
                                   });
        hero = scene.tree["Hero"]->GetComponent<AnimatedCharacter>();
        // Assigned before the first frame, so the swapper knows both controllers by the time the
        // hero starts.
        hero->swapper.defaultController = defaults;
        hero->swapper.alternateController = alternate;
        hero->gravityScale = 0.0f;
        fist = scene.tree["HeroFist"]->GetComponent<engine::BoxCollider2D>();
        hurtbox = scene.tree["HeroHurt"]->GetComponent<engine::BoxCollider2D>();
        world().RunFrame(0.02, 0);  // starts everything
    }

    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    // Asks the animator itself and not `useAlternate`, because the two disagree while a controller
    // is being kept.
    Ref<engine::RuntimeAnimatorController> Installed() const {
        return hero->animator->get_runtimeAnimatorController();
    }

    testkit::CoreScene scene;
    Ref<engine::AnimatorController> defaults, alternate;
    Ref<AnimatedCharacter> hero;
    Ref<engine::BoxCollider2D> fist, hurtbox;
};

TEST_F(AnimatedCharacterTest, ASwapResumesEveryLayerAndKeepsTheCharactersBoolsAndBehaviours) {
    // Puts both layers into a state other than their default, so a swap that merely restarted them
    // would be noticed.
    hero->ApplyMoving(true);
    hero->animator->Play("Aim", 1);
    // 13 ticks are 0.26 s, enough to pass the 0.2 asserted below and make a resumed time differ
    // from a restart at 0.
    Tick(13);
    const engine::AnimatorStateInfo base = hero->animator->GetCurrentAnimatorStateInfo(0);
    const engine::AnimatorStateInfo upper = hero->animator->GetCurrentAnimatorStateInfo(1);
    ASSERT_TRUE(base.IsName("Walk"));
    ASSERT_TRUE(upper.IsName("Aim"));
    ASSERT_GT(upper.normalizedTime, 0.2f);
    const Ref<CurveMotionState> oldRunner = hero->curveRunner;

    struct Kept {
        const char* name;
        bool* field;
    };
    // Pairs each animator bool with the character field that mirrors it. A new bool that must
    // survive a swap belongs in this table as well.
    const Kept kept[] = {{Character::kBackingAwayBool, &hero->backingAway},
                         {Character::kMovementLockBool, &hero->movementLocked},
                         {Character::kHitTurnLockBool, &hero->hitTurnLock},
                         {Character::kDeadBool, &hero->dead},
                         {Character::kTumbleBool, &hero->tumbling},
                         {Character::kGroundedBool, &hero->grounded},
                         {Character::kWallAheadBool, &hero->wallAhead},
                         {Character::kWallBehindBool, &hero->wallBehind},
                         {Character::kCeilingBool, &hero->ceilingHit}};
    // Sets field and animator together, as a running character would have them. The new controller
    // brings its own parameters, so the swap must write each value again.
    for (const Kept& k : kept) {
        *k.field = true;
        hero->animator->SetBool(k.name, true);
    }
    hero->SetAlternate(true);

    EXPECT_EQ(Installed(), alternate);
    const engine::AnimatorStateInfo newBase = hero->animator->GetCurrentAnimatorStateInfo(0);
    const engine::AnimatorStateInfo newUpper = hero->animator->GetCurrentAnimatorStateInfo(1);
    EXPECT_EQ(newBase.fullPathHash, base.fullPathHash);
    // Exact equality is meant: no frame runs between the two readings, so the time must be carried
    // over unchanged.
    EXPECT_EQ(newBase.normalizedTime, base.normalizedTime);
    EXPECT_EQ(newUpper.fullPathHash, upper.fullPathHash);
    EXPECT_EQ(newUpper.normalizedTime, upper.normalizedTime);
    EXPECT_TRUE(hero->animator->GetBool(Character::kWalkingBool));  // else Walk would have left at once
    for (const Kept& k : kept) {
        EXPECT_TRUE(hero->animator->GetBool(k.name)) << k.name;
    }
    ASSERT_TRUE(hero->curveRunner);
    // The runner belongs to the controller, so the swap brings a new one. It must be given its
    // owner again, or curve motions would have no character to move.
    EXPECT_NE(hero->curveRunner, oldRunner);
    EXPECT_EQ(hero->curveRunner->owner, Ref<Character>(hero));
    // Reads everything logged since the start and accepts plain log lines only.
    for (const std::string& line : world().TakeLog()) {
        EXPECT_EQ(line.rfind("Log: ", 0), 0u) << line;  // no warning (no unknown state) and no error
    }
}

TEST_F(AnimatedCharacterTest, TheSameControllerTwiceSwapsOnceAndAKeptControllerStays) {
    hero->SetAlternate(true);
    // Used as a probe: a real swap switches the fist off, so finding it still on shows that the
    // second call returned early.
    fist->set_enabled(true);
    hero->SetAlternate(true);
    EXPECT_TRUE(fist->get_enabled());  // the second call did nothing
    EXPECT_EQ(Installed(), alternate);

    // Keeping the controller blocks only the exchange itself: the flag still changes and the
    // attack is still stopped.
    hero->swapper.keepCurrentController = true;
    hero->SetAlternate(false);
    EXPECT_EQ(Installed(), alternate);
    EXPECT_FALSE(hero->swapper.useAlternate);
    EXPECT_FALSE(fist->get_enabled());

    hero->swapper.keepCurrentController = false;
    // The flag is already false while the alternate controller is still installed, so the test
    // goes to true first to make the way back a real change.
    hero->SetAlternate(true);
    hero->SetAlternate(false);
    EXPECT_EQ(Installed(), defaults);
}

TEST_F(AnimatedCharacterTest, APooledCharacterStartsOnTheDefaultControllerOrTheKeptOne) {
    for (const bool keep : {false, true}) {
        // Cleared first, so that each round really installs the alternate controller before `keep`
        // is applied.
        hero->swapper.keepCurrentController = false;
        hero->SetAlternate(true);
        hero->swapper.keepCurrentController = keep;
        hero->Reset();
        // The flag falls back in both rounds; `keep` decides only which controller remains on the
        // animator.
        EXPECT_FALSE(hero->swapper.useAlternate) << keep;
        EXPECT_EQ(Installed(), keep ? alternate : defaults) << keep;
    }
}

TEST_F(AnimatedCharacterTest, ASwapEndsTheMotionLetsAHeldCharacterGoStopsTheAttackAndOpensTheHurtbox) {
    const Ref<engine::Transform> home = hero->get_transform()->get_parent();
    // Sets up by hand what being held looks like: the old parent is remembered, the hero hangs
    // under the holder and `attached` is true. The swap must undo all of it.
    hero->savedParent = home;
    hero->SetParent(scene.tree["Holder"]->get_transform());
    hero->attached = true;
    // Starts a motion, so the check of `motionActive` below has something to see ended.
    hero->GlideTo(false, 1.0f, 1.0f, 0.0f, 1.0f);
    fist->set_enabled(true);
    hurtbox->set_enabled(false);

    hero->SetAlternate(true);
    EXPECT_FALSE(hero->attached);
    EXPECT_EQ(hero->get_transform()->get_parent(), home);
    EXPECT_FALSE(hero->motionActive);
    EXPECT_FALSE(fist->get_enabled());
    EXPECT_TRUE(hurtbox->get_enabled());
}

TEST_F(AnimatedCharacterTest, ASwappingBoostWearsTheAlternativeControllerWhileItRuns) {
    const Ref<SwappingVitals> vitals = scene.tree["HeroHurt"]->AddComponent<SwappingVitals>();
    vitals->StartBoost();
    EXPECT_TRUE(vitals->get_IsBoostActive());
    EXPECT_EQ(Installed(), alternate);
    // Turned back by hand as a probe: if the second `StartBoost` swapped again, it would set the
    // flag to true.
    hero->swapper.useAlternate = false;
    vitals->StartBoost();  // already boosting: no second swap
    EXPECT_FALSE(hero->swapper.useAlternate);
    // Restores the flag to match the installed controller, so that `EndBoost` has a swap to undo.
    hero->swapper.useAlternate = true;
    vitals->EndBoost();
    EXPECT_FALSE(vitals->get_IsBoostActive());
    EXPECT_EQ(Installed(), defaults);
}

TEST_F(AnimatedCharacterTest, AnAnimatedPlayerRefreshesItsPortraitOnEveryTickOfAnAttack) {
    const Ref<HudPanel> hud = PanelManager::Instance->hudPanel;
    // The enabled fist is what counts as attacking here; no attack state is played.
    fist->set_enabled(true);
    Tick();
    EXPECT_EQ(hud->GetPortraitRefreshes(0), 0);  // not a player yet
    scene.root->AddPlayerAt(hero, 0);
    // Three ticks run inside one frame, so a count of 3 shows that the refresh happens per tick
    // and not per frame.
    Tick(3);
    EXPECT_EQ(hud->GetPortraitRefreshes(0), 3);
    fist->set_enabled(false);
    Tick();
    EXPECT_EQ(hud->GetPortraitRefreshes(0), 3);
}

}  // namespace
}  // namespace game
