// The character's tick: gravity and walking in wrapping fixed point, slow-motion scaling, walls, the
// fading push, the fixed/transform round trip, landing on ground, the state guards, reset, a broken
// prefab, and the same state text in two runs of the walking scene.
#include "game/characters/Character.h"

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/object/Transform.h"
#include "engine/physics/Collider2D.h"
#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/characters/GroundShadow.h"
#include "game/characters/StatusEffectList.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/objects/CurveMotionState.h"
#include "game/objects/VelocityZone.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/DeterminismScene.h"
#include "tests/support/StateTextDiff.h"

namespace game {
namespace {

using engine::Ref;

// Puts one character in mid-air above a floor and a velocity zone that stay switched off until a
// test needs them, so gravity and the test's own settings are what moves it. The tests write the
// character's fields directly, then run whole ticks or a single step. Fixed values count
// thousandths: 3.0 in the transform is 3000 in fixed point.
class CharacterMovementTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(world(), "Rig(Camera) Floor Zone " + testkit::CharacterLayout("Hero"),
                                       "", [](const testkit::ObjectTree& t) {
                                           testkit::AddCameraRig(t, "Rig", "Camera");
                                           // A box 2 high centred on y = -1 has its top at y = 0,
                                           // which is why the landing test expects a height of
                                           // exactly 0.
                                           testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                                           t["Floor"]->SetActive(false);
                                           t["Zone"]->SetActive(false);
                                           testkit::AddCharacter(t, "Hero");
                                           // Later checks compare against this drop height as
                                           // 3000: a smaller y shows that the character has
                                           // fallen.
                                           t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
                                       });
        hero = scene.tree["Hero"]->GetComponent<Character>();
        // The frame runs zero ticks, so components start while the character is still at its drop
        // height.
        world().RunFrame(0.02, 0);  // starts everything
    }

    // The frame time grows with the count so that the requested ticks of 20 ms fill it: Tick(3) is
    // one frame of 0.06 s.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    testkit::CoreScene scene;
    Ref<Character> hero;
};

// Calls UpdateVelocity directly instead of running the world, so the wall, ground and ceiling
// flags hold exactly what the table gives them.
TEST_F(CharacterMovementTest, VelocityTableAtTwentyMilliseconds) {
    struct Case {
        const char* name;
        float gravityScale;
        int32_t speed;  // currentMoveSpeed
        bool facingLeft, movementLocked, wallAhead, wallBehind, grounded, ceiling;
        int32_t startVy;
        int32_t vx, vy;
    };
    // Gravity adds -9800 x ms x scale / 10^6, with the scale in thousandths, so scale 4 over 20 ms
    // gives -784. The ground clamp only touches a falling speed: a rise of 2000 becomes 1216 and
    // stays. At scale 1 the ceiling row first drops to 1000 - 196 = 804 and is then cut to 0.
    const Case cases[] = {
        {"gravity scale 4 adds -784", 4.0f, 0, false, false, false, false, false, false, 0, 0, -784},
        {"grounded and falling clamps after gravity", 4.0f, 0, false, false, false, false, true, false, 0, 0,
         0},
        {"grounded while rising keeps rising", 4.0f, 0, false, false, false, false, true, false, 2000, 0,
         1216},
        {"a ceiling stops a rise", 1.0f, 0, false, false, false, false, false, true, 1000, 0, 0},
        // -9800 x 20 x 11000 wraps in 32 bits: 2,138,967,296 / 1,000,000.
        {"scale 11 wraps", 11.0f, 0, false, false, false, false, false, false, 0, 0, 2138},
        {"walking right", 0.0f, 1500, false, false, false, false, false, false, 0, 1500, 0},
        {"walking left mirrors", 0.0f, 1500, true, false, false, false, false, false, 0, -1500, 0},
        {"a wall ahead stops forward walking", 0.0f, 1500, false, false, true, false, false, false, 0, 0, 0},
        {"backward walking ignores a wall ahead", 0.0f, -700, false, false, true, false, false, false, 0,
         -700, 0},
        {"backward walking stops at a wall behind", 0.0f, -700, false, false, false, true, false, false, 0, 0,
         0},
        {"movement lock", 0.0f, 1500, false, true, false, false, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // One character serves the whole table, so each row writes all the inputs again; a flag
        // left from the row before would change the next result. The fixed scale is set here
        // because no tick runs around the step.
        hero->gravityScaleFixed = FixedMath::ToFixed(c.gravityScale);
        hero->currentMoveSpeed = c.speed;
        hero->facingLeft = c.facingLeft;
        hero->movementLocked = c.movementLocked;
        hero->wallAhead = c.wallAhead;
        hero->wallBehind = c.wallBehind;
        hero->grounded = c.grounded;
        hero->ceilingHit = c.ceiling;
        hero->velocity = FixInt2(0, c.startVy);
        hero->UpdateVelocity(20);
        EXPECT_EQ(hero->velocity, FixInt2(c.vx, c.vy)) << c.name;
    }
}

TEST_F(CharacterMovementTest, SlowMotionScalesTheStepAndAStoppedWorldLeavesEverythingAsItWas) {
    const Ref<SlowMotionController> slow = scene.root->slowMotion;
    hero->StartPush(true);
    // Half speed turns a 20 ms tick into a 10 ms step. The push clock advances 1000 for a full
    // tick, so it shows 500 after this one.
    slow->Push(10.0f, 0.5f);
    const FixInt2 before = hero->velocity;
    Tick();
    EXPECT_EQ(hero->pushElapsed, 500);            // tickFraction 500
    EXPECT_EQ(hero->velocity.y, before.y - 392);  // stepMs 10: -9800 x 10 x 4000 / 10^6
    // By the end of a tick the previous position has caught up with the current one.
    EXPECT_EQ(hero->previousPosition, hero->get_FixedPosition());

    // Pausing must stop the step itself and not merely make it small. The values are captured
    // after the pause, and three more ticks have to leave position, velocity and push clock
    // untouched.
    scene.root->Pause();
    const FixInt3 at = hero->get_FixedPosition();
    const FixInt3 previous = hero->previousPosition;
    const FixInt2 velocity = hero->velocity;
    Tick(3);
    EXPECT_EQ(hero->get_FixedPosition(), at);
    EXPECT_EQ(hero->previousPosition, previous);
    EXPECT_EQ(hero->velocity, velocity);
    EXPECT_EQ(hero->pushElapsed, 500);
}

// Each tick takes the push speed from the time elapsed so far and then advances the clock. The
// first tick therefore still has the full -600, and a push of ten ticks needs an eleventh to reach
// 0 and end.
TEST_F(CharacterMovementTest, APushFadesLinearlyToZeroAndEnds) {
    hero->gravityScale = 0.0f;
    hero->StartPush(false);
    ASSERT_EQ(hero->pushDuration, 10000);  // 0.2 s
    std::vector<int32_t> pushes;
    // The limit of 20 keeps a push that fails to end from hanging the test; the comparison below
    // then reports the overlong list.
    while (hero->pushActive && pushes.size() < 20) {
        Tick();
        pushes.push_back(hero->velocity.x);
    }
    // t = elapsed x 1024 / 10000 in steps of 102-103; (1024 - t) x -600 >> 10 rounds toward minus infinity.
    EXPECT_EQ(pushes, (std::vector<int32_t>{-600, -541, -481, -421, -361, -300, -241, -181, -121, -61, 0}));
    // One more tick shows that no remainder of the push lingers in the velocity once it has ended.
    Tick();
    EXPECT_EQ(hero->velocity.x, 0);
}

// The fade divides the elapsed time by the duration, and an integer division by zero is undefined.
// A zero duration must therefore be caught first and end the push on its first tick.
TEST_F(CharacterMovementTest, AZeroPushDurationEndsThePushWithoutDividing) {
    hero->pushDuration = 0;
    hero->StartPush(true);
    Tick();
    EXPECT_EQ(hero->pushCurrent, 0);
    EXPECT_FALSE(hero->pushActive);
}

TEST_F(CharacterMovementTest, TheFixedTransformRoundTripLosesAUnitOnceAndThenHolds) {
    hero->gravityScale = 0.0f;
    // 251 becomes 0.251 as a float, which lies slightly below that value, so the way back
    // truncates to 250. 0.250 is exact in binary, so further round trips keep 250 instead of
    // creeping down by one unit per tick.
    hero->position = FixInt3(251, 3000, 0);
    hero->previousPosition = hero->position;
    // The transform gets the same point as both fixed positions, so the tick starts from one
    // agreed place.
    hero->get_transform()->set_position(hero->position.ToVector3());
    Tick();
    EXPECT_EQ(hero->get_FixedPosition().x, 250);
    Tick(5);
    EXPECT_EQ(hero->get_FixedPosition().x, 250);
}

TEST_F(CharacterMovementTest, AFallingCharacterLandsOnTheGroundAndWalksOnIt) {
    scene.tree["Floor"]->SetActive(true);
    // Falling 3 units at 4 x 9.8 = 39.2 units per second squared takes about 0.39 s, or some 20
    // ticks. Sixty leave ample time to settle, so the checks see a resting character and not the
    // moment of impact.
    Tick(60);
    EXPECT_TRUE(hero->get_IsGrounded());
    EXPECT_TRUE(hero->wasGrounded);
    EXPECT_EQ(hero->get_FixedPosition().y, 0);
    EXPECT_EQ(hero->velocity.y, 0);
    EXPECT_TRUE(hero->animator->GetBool(Character::kGroundedBool));

    // The entry is added after the landing. Walking stays on the ground throughout, so there is no
    // change from air to ground that could clear it.
    hero->blockedUntilLanding["Dash"] = true;
    hero->SetMoving(true);
    const int32_t x = hero->get_FixedPosition().x;
    Tick(10);
    // A speed of 1500 over 20 ms moves 1500 x 20 / 1000 = 30 units per tick, with no rounding loss
    // over the ten ticks.
    EXPECT_EQ(hero->get_FixedPosition().x, x + 10 * 30);  // 1.5 units per second
    EXPECT_EQ(hero->get_FixedPosition().y, 0);
    EXPECT_EQ(hero->blockedUntilLanding.count("Dash"), 1u);  // freed only by a landing
}

TEST_F(CharacterMovementTest, VelocityZonesAddTheirSpeedWhileTheCharacterIsInside) {
    const Ref<engine::BoxCollider2D> area = scene.tree["Zone"]->AddComponent<engine::BoxCollider2D>();
    // Centred on the character's start, the 2 x 2 area reaches from x = -1 to x = 1, so x = 5
    // further down is well outside.
    area->set_size({2.0f, 2.0f});
    scene.tree["Zone"]->get_transform()->set_parent(scene.root->get_transform());
    scene.tree["Zone"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
    const Ref<VelocityZone> zone = scene.tree["Zone"]->AddComponent<VelocityZone>();
    zone->area = area;
    zone->speedX = 0.5f;
    // The zone goes active only after its area and speed are set, so it does not run half
    // configured.
    scene.tree["Zone"]->SetActive(true);
    hero->gravityScale = 0.0f;
    Tick();
    EXPECT_EQ(hero->zoneVelocity, FixInt2(500, 0));
    // 0.5 units per second is 500 in fixed point, and 500 x 20 / 1000 moves the character 10 units
    // in the tick.
    EXPECT_EQ(hero->get_FixedPosition().x, 10);
    hero->get_transform()->set_position({5.0f, 3.0f, 0.0f});
    Tick();
    // The zone speed is worked out afresh in a tick and not accumulated, so one tick outside is
    // enough to drop it to zero.
    EXPECT_EQ(hero->zoneVelocity, FixInt2::Zero);
}

// Force overrides busy and the movement lock for facing and backing away. Death still blocks a
// forced turn, but not a forced backing away. SetMoving takes no force argument, so its column is
// true only for the free character.
TEST_F(CharacterMovementTest, GuardsOfFacingMovingAndBackingAway) {
    struct Case {
        const char* name;
        bool dead, busy, locked, force;
        bool facing, moving, backing;  // whether each call applies
    };
    const Case cases[] = {
        {"free", false, false, false, false, true, true, true},
        {"busy", false, true, false, false, false, false, false},
        {"busy, forced", false, true, false, true, true, false, true},
        {"movement-locked", false, false, true, false, false, false, false},
        {"movement-locked, forced", false, false, true, true, true, false, true},
        {"dead", true, false, false, false, false, false, false},
        {"dead, forced", true, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        hero->dead = c.dead;
        hero->busy = c.busy;
        hero->movementLocked = c.locked;
        // The Apply calls skip the guards, which lets them restore the same starting state even on
        // a dead or locked character. Their facing argument means right: true faces right and
        // false faces left, the opposite sense of get_FacingLeft. SetFacing(false) below is thus a
        // turn to the left, and a refused call leaves get_FacingLeft false.
        hero->ApplyFacing(true);
        hero->ApplyMoving(false);
        hero->ApplyBackingAway(false);
        hero->SetFacing(false, c.force);
        hero->SetMoving(true);
        hero->SetBackingAway(true, c.force);
        EXPECT_EQ(hero->get_FacingLeft(), c.facing) << c.name;
        EXPECT_EQ(hero->get_IsMoving(), c.moving) << c.name;
        EXPECT_EQ(hero->get_IsBackingAway(), c.backing) << c.name;
        // The animator's walking flag must agree with the moving state, also when the call was
        // refused.
        EXPECT_EQ(hero->animator->GetBool(Character::kWalkingBool), c.moving) << c.name;
    }
    hero->dead = false;
    hero->busy = false;
    hero->movementLocked = false;
    hero->ApplyFacing(false);
    // Facing left is a half turn about the y axis.
    EXPECT_EQ(hero->get_transform()->get_eulerAngles().y, 180.0f);
}

TEST_F(CharacterMovementTest, ResetClearsEveryFlagAndSetAndRereadsThePosition) {
    // Pointers are needed here to raise the flags on the character itself. The list after the
    // reset names the same 19 flags; a flag added to one belongs in the other too.
    for (bool* flag :
         {&hero->movementLocked, &hero->attackLocked, &hero->jumpLocked, &hero->invulnerable, &hero->exposed,
          &hero->hitImmune, &hero->busy, &hero->hitTurnLock, &hero->moving, &hero->backingAway,
          &hero->attached, &hero->grounded, &hero->wallAhead, &hero->wallBehind, &hero->ceilingHit,
          &hero->wasGrounded, &hero->powerUpActive, &hero->curveActive, &hero->deathProcessed}) {
        *flag = true;
    }
    hero->blockedMoves["Kick"] = true;
    hero->blockedUntilLanding["Dash"] = true;
    hero->velocity = FixInt2(5, 6);
    hero->gravityScale = 0.0f;
    hero->queuedPrimaryAnimation = "Uppercut";
    hero->get_StatusEffects().speedBonus = 0.5f;
    // Only the transform moves, so the fixed positions are stale until Reset reads them again.
    // 1.25 and 2.5 are exact in binary and convert to 1250 and 2500 without losing a unit.
    hero->get_transform()->set_position({1.25f, 2.5f, 0.0f});

    hero->Reset();
    // This list copies the values, so it has to be built after Reset; built earlier it would hold
    // the raised flags.
    for (bool flag :
         {hero->movementLocked, hero->attackLocked, hero->jumpLocked, hero->invulnerable, hero->exposed,
          hero->hitImmune, hero->busy, hero->hitTurnLock, hero->moving, hero->backingAway, hero->attached,
          hero->grounded, hero->wallAhead, hero->wallBehind, hero->ceilingHit, hero->wasGrounded,
          hero->powerUpActive, hero->curveActive, hero->deathProcessed}) {
        EXPECT_FALSE(flag);
    }
    EXPECT_TRUE(hero->blockedMoves.empty());
    EXPECT_TRUE(hero->blockedUntilLanding.empty());
    EXPECT_EQ(hero->velocity, FixInt2::Zero);
    EXPECT_EQ(hero->gravityScale, 4.0f);
    EXPECT_EQ(hero->queuedPrimaryAnimation, "");
    EXPECT_EQ(hero->get_StatusEffects().speedBonus, 0.0f);
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(1250, 2500, 0));
    EXPECT_EQ(hero->previousPosition, FixInt3(1250, 2500, 0));
}

TEST_F(CharacterMovementTest, ThePrefabPartsAreWiredAtStart) {
    EXPECT_FALSE(hero->animator->get_enabled());  // stepped by the clock
    EXPECT_TRUE(hero->GetComponent<AnimatorSpeedModifiers>());
    ASSERT_TRUE(hero->curveRunner);
    EXPECT_EQ(hero->curveRunner->owner, hero);
    EXPECT_EQ(hero->pushDuration, 10000);
    EXPECT_FALSE(hero->animator->GetBool(Character::kVariantBool));
    // Switching the components off reaches helpers such as the ground shadow but leaves the
    // character's own tick running, which the fall below 3000 confirms.
    hero->SetComponentEnabled(false);
    EXPECT_FALSE(hero->GetComponent<GroundShadow>()->get_enabled());
    Tick();  // the character itself goes on ticking
    EXPECT_LT(hero->get_FixedPosition().y, 3000);
}

// A separate fixture without the character setup, because the test needs a scene in which one
// character fails to start.
class BrokenPrefabTest : public testkit::WorldTest {};

TEST_F(BrokenPrefabTest, ACharacterWithoutItsSpawnTagFailsAloneWithOneLineNamingIt) {
    const testkit::CoreScene scene = testkit::LoadCoreScene(
        world(), testkit::CharacterLayout("Broken") + " " + testkit::CharacterLayout("Hero"), "",
        [](const testkit::ObjectTree& t) {
            testkit::CharacterParts parts;
            // Leaving out this one part makes the start of 'Broken' fail, while the character
            // beside it is built complete.
            parts.spawnTag = false;
            testkit::AddCharacter(t, "Broken", parts);
            testkit::AddCharacter(t, "Hero");
            t["Hero"]->get_transform()->set_position({0.0f, 3.0f, 0.0f});
        });
    const Ref<Character> hero = scene.tree["Hero"]->GetComponent<Character>();
    world().RunFrame(0.1, 5);
    // A count of 1 after five ticks means that the failure was reported at the start and not
    // repeated per tick.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "'Broken' lacks its own SpawnTag"), 1);
    EXPECT_LT(hero->get_FixedPosition().y, 3000);  // the other one fell meanwhile
}

TEST(CharacterDeterminismTest, WalkingAndFallingGiveTheSameStateTextInTwoRuns) {
    const testkit::DeterminismRun first = testkit::RunCharacterScene(200);
    const testkit::DeterminismRun second = testkit::RunCharacterScene(200);
    EXPECT_EQ(first.errors, 0);
    // Asserted and not merely expected, because the checks below index state 199.
    ASSERT_EQ(first.states.size(), 200u);
    const std::optional<std::string> difference =
        testkit::StateTextDiff::FirstDifference(first.states, second.states);
    // The message is evaluated only when the expectation fails, so the empty optional is not
    // dereferenced on success.
    EXPECT_FALSE(difference.has_value()) << *difference;
    // Both fell onto the floor and walked toward each other.
    EXPECT_NE(first.states[0], first.states[199]);
    // Two runs in which nothing happened would also be equal. The last state must therefore differ
    // from the first and contain a line ending in a zero coordinate.
    EXPECT_NE(first.states[199].find(",0.00\n"), std::string::npos) << first.states[199];
}

}  // namespace
}  // namespace game
