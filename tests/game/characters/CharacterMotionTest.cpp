// Scripted motion, curve offsets and tumbling: the glide's 1024ths interpolation and arrival, walking
// during a glide, local glides, the speed kept after a motion, mirrored curve offsets and the curve runner,
// tumbles at rest, the bounce cooldowns and the falling end of a tumble.
#include "game/characters/Character.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/LayerMask.h"
#include "engine/object/Transform.h"
#include "game/core/FixedMath.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CameraShake.h"
#include "game/objects/CurveMotionState.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

class CharacterMotionTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        // Under the game root: the clock steps its animators.
        scene = testkit::LoadCoreScene(world(), "Rig(Camera) Floor Wall Carrier Stage",
                                       testkit::CharacterLayout("Hero"), [](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           t.Add<CameraShake>("Camera");
                                           testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                                           t["Floor"]->SetActive(false);
                                           testkit::AddGroundBox(t, "Wall", {3.0f, 5.0f}, {1.0f, 10.0f});
                                           t["Wall"]->set_layer(engine::LayerMask::NameToLayer("Wall"));
                                           t["Wall"]->SetActive(false);
                                           t.Add<StageController>("Stage");
                                           testkit::AddCharacter(t, "Hero");
                                           t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
                                       });
        hero = scene.tree["Hero"]->GetComponent<Character>();
        world().RunFrame(0.02, 0);  // starts everything
    }

    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    /// The stage holds every character inside x -5..5, y 0..10.
    void BoxTheStage() {
        const Ref<StageController> stage = scene.tree["Stage"]->GetComponent<StageController>();
        stage->keepCharactersInBounds = true;
        stage->boundsMin = {-5.0f, 0.0f, -1.0f};
        stage->boundsMax = {5.0f, 10.0f, 1.0f};
        scene.levels->currentStage = stage;
    }

    testkit::CoreScene scene;
    Ref<Character> hero;
};

TEST_F(CharacterMotionTest, AGlideFollowsTheInterpolationAndArrivesWhenItsTimeIsFirstExceeded) {
    hero->GlideTo(false, 2.0f, 3.0f, 0.0f, 0.5f);
    ASSERT_EQ(hero->motionDuration, 25000);
    std::vector<int32_t> xs;
    for (int32_t k = 0; k < 26; ++k) {
        Tick();
        xs.push_back(hero->get_FixedPosition().x);
        EXPECT_EQ(hero->get_FixedPosition().y, 3000);  // no gravity while gliding
    }
    // Tick k interpolates at t = (1000 (k - 1) << 10) / 25000 1024ths: 0, 40, 81, ... 983, then 1024.
    for (int32_t k = 1; k <= 25; ++k) {
        const int32_t t = (1000 * (k - 1) * 1024) / 25000;
        EXPECT_EQ(xs[k - 1], (2000 * t) >> 10) << "tick " << k;
    }
    EXPECT_EQ(xs[1], 78);
    EXPECT_EQ(xs[24], 1919);
    EXPECT_EQ(xs[25], 2000);
    EXPECT_EQ(hero->motionElapsed, 26000);
    Tick(10);  // it stays until the motion is ended
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(2000, 3000, 0));
    EXPECT_TRUE(hero->motionActive);
}

TEST_F(CharacterMotionTest, WalkingDuringAGlideShiftsItsDestination) {
    for (const bool left : {false, true}) {
        hero->ApplyFacing(!left);
        hero->GlideTo(false, 2.0f, 3.0f, 0.0f, 10.0f);
        hero->ApplyMoving(true);  // 1.5 units per second: 30 thousandths per tick
        Tick(3);
        EXPECT_EQ(FixedMath::ToFixed(hero->motionTo.x), left ? 2000 - 90 : 2000 + 90) << left;
        hero->ApplyMoving(false);
        hero->EndScriptedMotion();
    }
}

TEST_F(CharacterMotionTest, ALocalGlideFollowsItsParentAndWithoutOneMovesInTheWorld) {
    // No parent: the local space is the world's. A glide of no time is there at once.
    hero->SetParent(nullptr);
    hero->GlideTo(true, 2.0f, 4.0f, 0.0f, 0.0f);
    Tick();
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(2000, 4000, 0));

    const Ref<engine::Transform> carrier = scene.tree["Carrier"]->get_transform();
    carrier->set_position({10.0f, 0.0f, 0.0f});
    hero->EndScriptedMotion();
    hero->SetParent(carrier);
    hero->GlideTo(true, 1.0f, 2.0f, 0.0f, 0.0f);
    Tick();
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(11000, 2000, 0));
    carrier->set_position({12.0f, 1.0f, 0.0f});
    Tick();
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(13000, 3000, 0));
    EXPECT_TRUE(hero->get_transform()->get_localPosition().Equals({1.0f, 2.0f, 0.0f}));
}

TEST_F(CharacterMotionTest, AfterAMotionTheCharacterKeepsTheSpeedOfItsLastStepThenFalls) {
    hero->GlideTo(false, 0.0f, 4.0f, 0.0f, 0.5f);
    Tick(2);  // y 3000, then 3039
    ASSERT_EQ(hero->get_FixedPosition().y, 3039);
    EXPECT_EQ(hero->motionVelocity, FixInt2(0, 1950));  // 39 per 20 ms
    hero->EndScriptedMotion();
    EXPECT_EQ(hero->velocity, FixInt2(0, 1950));
    EXPECT_EQ(hero->motionVelocity, FixInt2::Zero);
    Tick();
    EXPECT_EQ(hero->velocity.y, 1950 - 784);
}

TEST_F(CharacterMotionTest, CurveOffsetsAreMirroredWhenTheMotionStartedFacingLeft) {
    const engine::AnimationCurve x = engine::AnimationCurve::Linear(0.0f, 0.5f, 1.0f, 0.5f);
    const engine::AnimationCurve y = engine::AnimationCurve::Linear(0.0f, 0.25f, 1.0f, 0.25f);
    for (const bool left : {false, true}) {
        hero->get_transform()->set_position({0.0f, 3.0f, 0.0f});
        hero->ApplyFacing(!left);
        hero->PinInPlace();
        hero->ApplyFacing(true);  // turning later changes nothing
        hero->StartCurveMotion(x, y, 1.0f);
        Tick();
        EXPECT_EQ(hero->get_FixedPosition(), FixInt3(left ? -500 : 500, 3250, 0)) << left;
        hero->StopCurveMotion(false);
        hero->EndScriptedMotion();
    }
}

TEST_F(CharacterMotionTest, TheCurveRunnerStartsAnArmedCurveEndsItOnLeavingAndPlaysTheFollowUp) {
    const Ref<CurveMotionState> runner = hero->curveRunner;
    runner->exitStateName = "Hurt";
    hero->ApplyMoving(true);
    Tick();  // Idle -> Walk
    hero->ApplyMoving(false);
    runner->Arm(engine::AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f), engine::AnimationCurve(), 0.1f);
    hero->PinInPlace();
    const int32_t x = hero->get_FixedPosition().x;
    Tick();  // Walk -> Idle: the armed curve starts, at offset 0
    EXPECT_TRUE(hero->curveActive);
    EXPECT_FALSE(runner->armed);
    EXPECT_EQ(hero->curveDuration, 5000);
    EXPECT_EQ(hero->get_FixedPosition().x, x);

    Tick(5);  // the curve runs out at its last offset and asks for the follow-up state
    EXPECT_FALSE(hero->curveActive);
    EXPECT_EQ(hero->get_FixedPosition().x, x + 1000);
    Tick();
    EXPECT_TRUE(hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Hurt"));

    runner->Arm(engine::AnimationCurve(), engine::AnimationCurve(), 1.0f);
    hero->animator->Play("Idle");
    Tick();
    ASSERT_TRUE(hero->curveActive);
    hero->animator->SetTrigger("Hit");
    Tick();  // leaving the state ends the curve without the follow-up
    EXPECT_FALSE(hero->curveActive);
    EXPECT_TRUE(hero->animator->GetCurrentAnimatorStateInfo(0).IsName("Hurt"));
}

TEST_F(CharacterMotionTest, ABouncingTumbleStartedAtRestMovesAtFortyUnitsPerSecondAndTurnsTheBody) {
    hero->StartTumble(3, FixInt2::Zero);
    EXPECT_TRUE(hero->animator->GetBool(Character::kTumbleBool));
    Tick();
    EXPECT_EQ(hero->tumbleVelocity, FixInt2(40000, 40000));
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(800, 3800, 0));
    Tick();  // now the body follows the velocity
    EXPECT_NEAR(hero->bodyObject->get_transform()->get_localEulerAngles().z, 45.0f, 1e-3f);
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(1600, 4600, 0));
    hero->EndTumble();
    EXPECT_FALSE(hero->animator->GetBool(Character::kTumbleBool));
    EXPECT_TRUE(hero->bodyObject->get_transform()->get_localRotation() == hero->bodyRestRotation);
}

TEST_F(CharacterMotionTest, EachSideBouncesOncePerCooldownUnlessAnotherSideBouncesMeanwhile) {
    BoxTheStage();
    hero->set_enabled(false);  // driven by hand below
    hero->tumbling = true;
    hero->bouncesLeft = 10;
    int32_t bounces = 0;
    // Pressed against a wall behind, moving left, every tick.
    const auto press = [this, &bounces](bool ceiling) {
        scene.clock->Tick();
        hero->position = hero->previousPosition = FixInt3(0, 5000, 0);
        hero->tumbleVelocity = FixInt2(-1000, ceiling ? 1000 : 0);
        hero->wallBehind = true;
        hero->ceilingHit = ceiling;
        const int32_t before = hero->bouncesLeft;
        hero->BounceInView();
        bounces += before - hero->bouncesLeft;
        return before != hero->bouncesLeft;
    };
    EXPECT_TRUE(press(false));
    EXPECT_EQ(hero->tumbleVelocity, FixInt2(1000, 0));
    EXPECT_EQ(hero->bounceReadyLeft, scene.clock->get_CurrentTick() + 50);
    for (int32_t i = 0; i < 50; ++i) {
        EXPECT_FALSE(press(false)) << i;
    }
    EXPECT_TRUE(press(false));  // the cooldown of 1 s has passed
    EXPECT_TRUE(press(true));   // a ceiling bounce (the left one waits) clears the left cooldown...
    EXPECT_EQ(hero->bounceReadyLeft, 0);
    EXPECT_TRUE(press(false));  // ...so the wall behind bounces again at once
    EXPECT_EQ(bounces, 4);
}

TEST_F(CharacterMotionTest, AWallNarrowsTheBoundsByTheBufferOfTheProbeThatFoundIt) {
    BoxTheStage();
    hero->set_enabled(false);
    hero->tumbling = true;
    hero->ApplyFacing(false);  // behind is the right
    // The rear probe found a wall face at x 4; the front buffer still holds an old hit at x 0.
    hero->frontHits[0] = engine::RaycastHit2D();
    hero->rearHits[0] = engine::RaycastHit2D({4.0f, 1.0f}, {-1.0f, 0.0f}, 0.1f, 0.5f, nullptr);
    struct Case {
        int32_t x;
        bool bounces;
    };
    for (const Case c : {Case{3500, false}, Case{4200, true}}) {
        scene.clock->Tick();
        hero->bouncesLeft = 5;
        hero->bounceReadyRight = 0;
        hero->previousPosition = FixInt3(c.x - 100, 5000, 0);  // moving right
        hero->position = FixInt3(c.x, 5000, 0);
        hero->tumbleVelocity = FixInt2(5000, 0);
        hero->wallBehind = true;
        hero->BounceInView();
        EXPECT_EQ(hero->bouncesLeft == 4, c.bounces) << c.x;
    }
}

TEST_F(CharacterMotionTest, AfterTheLastBounceAThirdOfTheSpeedFallsAndTheTumbleEndsOnLanding) {
    scene.tree["Floor"]->SetActive(true);
    scene.tree["Wall"]->SetActive(true);  // its face at x 2.5
    hero->StartTumble(1, FixInt2(20000, 0));
    int32_t ticks = 0;
    while (hero->bouncesLeft > 0 && ticks < 50) {
        Tick();
        ++ticks;
        EXPECT_EQ(hero->get_FixedPosition().y, 3000);  // no gravity while bouncing
    }
    ASSERT_EQ(hero->bouncesLeft, 0);
    EXPECT_TRUE(hero->wallAhead);
    EXPECT_EQ(hero->tumbleVelocity, FixInt2(-6000, 0));  // reflected, then 0.3 of it
    Tick();
    EXPECT_EQ(hero->tumbleVelocity, FixInt2((1004 * -6000) >> 10, -784));
    EXPECT_EQ(hero->tumbleVelocity.x, -5883);
    while (hero->tumbling && ticks < 200) {
        Tick();
        ++ticks;
    }
    EXPECT_FALSE(hero->tumbling);
    EXPECT_TRUE(hero->get_IsGrounded());
    EXPECT_EQ(hero->get_FixedPosition().y, 0);
    EXPECT_FALSE(hero->animator->GetBool(Character::kTumbleBool));
}

}  // namespace
}  // namespace game
