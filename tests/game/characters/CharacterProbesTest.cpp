// The character's probes: walls by facing and direction through the collision matrix, thin ground
// crossed in one tick, the far-below search, the boxed stage, landing and carriers, the depth of the
// ground below, the range clamps, and layer names the project does not define.
#include "game/characters/Character.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "game/objects/CameraController.h"
#include "game/objects/CarrierPlatform.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

/// A hero (PlayerBody) and a grunt (EnemyBody) without gravity; walls 0.2 wide and 2 tall whose faces sit
/// at the front and rear probes of a character at x 0 (x +-0.6); a thin platform, a floor and a second
/// floor deeper in z, all switched off until a test needs them.
class CharacterProbesTest : public testkit::WorldTest {
protected:
    // Project layers go in before the scene is built, because the builder looks up "Wall" and
    // "EnemyBody" by name while it places objects. The closing frame runs zero ticks, so each test
    // begins with a loaded scene in which no character has stepped yet.
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        scene = testkit::LoadCoreScene(
            world(),
            "Rig(Camera) Stage WallR WallL Thin Floor Deep " + testkit::CharacterLayout("Hero") + " " +
                testkit::CharacterLayout("Grunt"),
            "", [this](const testkit::ObjectTree& t) {
                rig = testkit::AddCameraRig(t, "Rig", "Camera");
                stage = t.Add<StageController>("Stage");
                testkit::AddGroundBox(t, "WallR", {0.65f, 1.75f}, {0.2f, 2.0f});
                testkit::AddGroundBox(t, "WallL", {-0.65f, 1.75f}, {0.2f, 2.0f});
                testkit::AddGroundBox(t, "Thin", {0.0f, 0.0f}, {4.0f, 0.05f});
                // Centre y -1 with height 2 puts the top of the floor at y 0, which is why landing
                // tests expect a fixed y of 0. "Thin" is 0.05 high around y 0, so its top is at
                // 0.025, or 25 in fixed units.
                testkit::AddGroundBox(t, "Floor", {0.0f, -1.0f}, {40.0f, 2.0f});
                testkit::AddGroundBox(t, "Deep", {10.0f, -1.0f}, {4.0f, 2.0f});
                // The box call takes only x and y, so the depth is set here. "Deep" then covers x
                // 8 to 12 with its top at y 0 and its z at 2, a depth no other ground in the scene
                // has.
                t["Deep"]->get_transform()->set_position({10.0f, -1.0f, 2.0f});
                for (const char* name : {"WallR", "WallL"}) {
                    t[name]->set_layer(engine::ProjectSettings::NameToLayer("Wall"));
                }
                // Switching off comes last, after position and layer are set. Each test shows only
                // the geometry it names, so a hit can be traced to a single box.
                for (const char* name : {"WallR", "WallL", "Thin", "Floor", "Deep"}) {
                    t[name]->SetActive(false);
                }
                hero = testkit::AddCharacter(t, "Hero");
                testkit::CharacterParts enemy;
                enemy.layer = engine::ProjectSettings::NameToLayer("EnemyBody");
                grunt = testkit::AddCharacter(t, "Grunt", enemy);
                // Without gravity a character stays at its placed height, so the probe tests see
                // only the movement they cause themselves. Tests about falling set the scale back
                // to 4 or give a downward velocity.
                hero->gravityScale = 0.0f;
                grunt->gravityScale = 0.0f;
                t["Hero"]->get_transform()->set_position({0.0f, 1.0f, 0.0f});
                t["Grunt"]->get_transform()->set_position({0.0f, 1.0f, 0.0f});
            });
        scene.levels->currentStage = stage;
        world().RunFrame(0.02, 0);
    }

    // All the ticks run inside one frame of matching length: Tick(60) is a single 1.2 second frame
    // with 60 ticks of 0.02 seconds, not 60 frames.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }
    void Show(const char* name, bool on = true) { scene.tree[name]->SetActive(on); }
    Ref<engine::Transform> ParentOf(const Ref<Character>& character) {
        return character->get_transform()->get_parent();
    }

    /// One full collision step of a character at (0, 1) moved 0.02 to the right (as a zone would move
    /// it) with horizontal velocity `vx`; whether its x went back.
    bool XReset(const Ref<Character>& character, bool facingLeft, int32_t vx) {
        character->facingLeft = facingLeft;
        // The previous position and the proposed one differ by 20 thousandths in x, so a reset is
        // visible even when `vx` is 0. Without that offset, "put back" and "never moved" would
        // look the same.
        character->previousPosition = FixInt3(0, 1000, 0);
        FixInt3 proposed(20, 1000, 0);
        FixInt2 velocity(vx, 0);
        character->ResolveCollisions(velocity, proposed, true);
        const bool reset = proposed.x == 0;
        // Position and velocity must agree: a step that puts x back also zeroes the horizontal
        // velocity, and a step that lets x through leaves the velocity as it was given.
        EXPECT_EQ(velocity.x, reset ? 0 : vx);
        return reset;
    }

    testkit::CoreScene scene;
    Ref<CameraController> rig;
    Ref<StageController> stage;
    Ref<Character> hero;
    Ref<Character> grunt;
};

// Which wall blocks depends on the direction of movement, while facing only decides whether that
// wall is reported as ahead or behind. Each wall setup therefore appears once per facing with the
// same expected string.
TEST_F(CharacterProbesTest, AWallStopsMovementIntoItByFacingAndDirection) {
    struct Case {
        bool facingLeft, right, left;
        const char* resets;  // for vx < 0, = 0, > 0
    };
    // With only the right wall, `vx` -1000 moves away and passes (n), 0 is put back (y) and 1000
    // is put back (y), giving "nyy". The left wall mirrors this as "yyn". Zero velocity counts as
    // blocked by a wall on either side, so both walls together give "yyy".
    const Case cases[] = {
        {false, true, false, "nyy"},  {false, false, true, "yyn"}, {false, true, true, "yyy"},
        {false, false, false, "nnn"}, {true, true, false, "nyy"},  {true, false, true, "yyn"},
        {true, true, true, "yyy"},    {true, false, false, "nnn"},
    };
    for (const Case& c : cases) {
        Show("WallR", c.right);
        Show("WallL", c.left);
        std::string resets;
        for (int32_t vx : {-1000, 0, 1000}) {
            resets += XReset(hero, c.facingLeft, vx) ? 'y' : 'n';
        }
        EXPECT_EQ(resets, c.resets) << "facing " << (c.facingLeft ? "left" : "right") << ", walls "
                                    << (c.left ? "L" : "") << (c.right ? "R" : "");
        // The flags come from the last step, the one with `vx` 1000. They report walls by facing
        // alone: with only the left wall and facing right, `wallBehind` is set although the
        // character was moving away from it.
        EXPECT_EQ(hero->wallAhead, c.facingLeft ? c.left : c.right);
        EXPECT_EQ(hero->wallBehind, c.facingLeft ? c.right : c.left);
        EXPECT_EQ(hero->animator->GetBool(Character::kWallAheadBool), hero->wallAhead);
    }
}

// The same wall at the same place is tried against both bodies, so only its layer can change the
// result. Hero and grunt stand at the same x, which rules out position as the reason for a
// difference.
TEST_F(CharacterProbesTest, OnlyGeometryTheCharactersLayerCollidesWithStopsIt) {
    Show("WallR");
    scene.tree["WallR"]->set_layer(engine::ProjectSettings::NameToLayer("EnemyWall"));
    EXPECT_FALSE(XReset(hero, false, 1000));  // players pass enemy-only walls
    EXPECT_TRUE(XReset(grunt, false, 1000));
    scene.tree["WallR"]->set_layer(engine::ProjectSettings::NameToLayer("PlayerWall"));
    EXPECT_TRUE(XReset(hero, false, 1000));
    EXPECT_FALSE(XReset(grunt, false, 1000));
    scene.tree["WallR"]->set_layer(engine::ProjectSettings::NameToLayer("Hit"));
    EXPECT_FALSE(XReset(hero, false, 1000));
    // The hero's own layer decides the outcomes above, so the test pins it to "PlayerBody"; on
    // another layer the expectations would describe a different row of the collision matrix.
    EXPECT_EQ(hero->get_gameObject()->get_layer(), engine::ProjectSettings::NameToLayer("PlayerBody"));
}

TEST_F(CharacterProbesTest, AnUndefinedGeometryLayerNameProbesLayerThirtyOne) {
    // The number has to be read before the rename, since afterwards the name "Wall" no longer
    // leads to it. The wall object keeps its old layer number through the rename and is still not
    // hit.
    const int32_t wall = engine::ProjectSettings::NameToLayer("Wall");
    engine::ProjectSettings::SetLayerName(wall, "Rampart");
    Show("WallR");
    EXPECT_FALSE(XReset(hero, false, 1000));
    // Moving the same box to layer 31 makes it solid again, which shows where the probe looks once
    // the name is undefined. A project that leaves the name out would therefore have objects in
    // layer 31 act as walls.
    scene.tree["WallR"]->set_layer(31);
    EXPECT_TRUE(XReset(hero, false, 1000));
}

TEST_F(CharacterProbesTest, ThinGroundCrossedInOneTickCatchesTheFallOnItsTop) {
    Show("Thin");
    scene.tree["Thin"]->AddComponent<CarrierPlatform>()->carryMode = 0;
    // The step is -150000 x 0.02 = -3000, so the hero would go from y 1000 to -2000 and pass the
    // whole 0.05 high box. Checking only the end point would miss it; the expected y of 25 is the
    // top of the box, so the path between the two positions must be searched.
    hero->velocity = FixInt2(0, -150000);  // 3 units per tick
    Tick();
    EXPECT_EQ(hero->get_FixedPosition().x, 0);
    EXPECT_EQ(hero->get_FixedPosition().y, 25);
    EXPECT_EQ(hero->velocity.y, 0);
    EXPECT_EQ(ParentOf(hero), scene.tree["Thin"]->get_transform());
}

// The floor is above the hero in both positions, so a search downward from the feet cannot find
// it. At y -500 it stays unfound; at -1500 the search starts high enough to meet it. The parent
// set by the carrier is the evidence, since it names the ground that was found.
TEST_F(CharacterProbesTest, ACharacterFarBelowTheLevelLooksForGroundFromHighAbove) {
    Show("Floor");
    scene.tree["Floor"]->AddComponent<CarrierPlatform>()->carryMode = 0;
    hero->SetPosition(0.0f, -500.0f, 0.0f);
    Tick();
    EXPECT_NE(ParentOf(hero), scene.tree["Floor"]->get_transform());
    hero->SetPosition(0.0f, -1500.0f, 0.0f);
    Tick();
    EXPECT_EQ(ParentOf(hero), scene.tree["Floor"]->get_transform());
}

TEST_F(CharacterProbesTest, InABoxedStageNothingIsProbedAndTheFloorIsTheBoxsBottom) {
    stage->keepCharactersInBounds = true;
    stage->boundsMin = {-5.0f, 0.0f, -1.0f};
    stage->boundsMax = {5.0f, 10.0f, 1.0f};
    Show("WallR");
    // The thin platform lies in the falling path at y 0.5 and the wall in the walking path, so
    // either one would stop the hero if it were probed.
    scene.tree["Thin"]->get_transform()->set_position({0.0f, 0.5f, 0.0f});
    Show("Thin");
    hero->gravityScale = 4.0f;
    hero->get_transform()->set_position({0.0f, 1.0f, 3.0f});
    hero->SetMoving(true);
    Tick(60);
    // The hero comes to rest 50 thousandths under the box's lower bound of y 0. Its z starts at 3
    // and is pulled back to the upper bound of 1, giving 1000.
    EXPECT_EQ(hero->get_FixedPosition().y, -50);
    EXPECT_EQ(hero->get_FixedPosition().z, 1000);
    EXPECT_GT(hero->get_FixedPosition().x, 1000);  // walked through the wall
    EXPECT_TRUE(hero->get_IsGrounded());
    EXPECT_TRUE(hero->animator->GetBool(Character::kGroundedBool));
    EXPECT_FALSE(hero->wallAhead);
    hero->SetMoving(false);
    hero->get_transform()->set_position({20.0f, 4.0f, 0.0f});
    Tick();
    // A position outside the box is brought to the nearest side within one tick: x 20 becomes 5.
    // At y 4 the hero is still falling, so the grounded state from the earlier rest has to be
    // gone.
    EXPECT_EQ(hero->get_FixedPosition().x, 5000);
    EXPECT_FALSE(hero->get_IsGrounded());
}

TEST_F(CharacterProbesTest, LandingFreesAirMovesOnTheLandingTickAndLandingCarriersTakeTheCharacter) {
    Show("Floor");
    scene.tree["Floor"]->AddComponent<CarrierPlatform>()->carryMode = 1;
    hero->gravityScale = 4.0f;
    hero->blockedUntilLanding["Dash"] = true;
    int32_t ticks = 0;
    // The checks run before each tick, so they cover every airborne moment: the move stays blocked
    // and the carrier has not taken the hero. The limit of 100 ticks ends the loop if the hero
    // never lands, and the assertion below then stops the test.
    while (!hero->get_IsGrounded() && ticks < 100) {
        EXPECT_EQ(hero->blockedUntilLanding.size(), 1u);
        EXPECT_NE(ParentOf(hero), scene.tree["Floor"]->get_transform());
        Tick();
        ++ticks;
    }
    ASSERT_TRUE(hero->get_IsGrounded());
    // Nothing ticks between the end of the loop and these checks, so grounding, freeing the moves
    // and taking the parent must all happen in the same tick.
    EXPECT_TRUE(hero->blockedUntilLanding.empty());
    EXPECT_EQ(ParentOf(hero), scene.tree["Floor"]->get_transform());
    EXPECT_EQ(hero->get_FixedPosition().y, 0);
}

// Carry mode 0 attaches the character as soon as the ground is found below, here after one tick
// from y 1 while it is not yet grounded. Mode 1 in the landing test waits for contact.
TEST_F(CharacterProbesTest, AStandingCarrierTakesTheCharacterWhileItIsStillAboveIt) {
    Show("Floor");
    scene.tree["Floor"]->AddComponent<CarrierPlatform>()->carryMode = 0;
    hero->gravityScale = 4.0f;
    Tick();
    EXPECT_FALSE(hero->get_IsGrounded());
    EXPECT_EQ(ParentOf(hero), scene.tree["Floor"]->get_transform());
}

TEST_F(CharacterProbesTest, APlacedCharacterTakesOnlyTheDepthOfTheGroundBelow) {
    Show("Deep");
    scene.tree["Deep"]->AddComponent<CarrierPlatform>()->carryMode = 0;
    hero->SetPosition(10.5f, 3.0f, 0.0f);
    hero->AdoptGroundBelow();
    // Only z changes, from 0 to 2000. The x stays at 10500 instead of moving to the box's centre,
    // and y stays at 3000 although the ground is at 0, so adopting ground is not landing on it.
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(10500, 3000, 2000));
    EXPECT_EQ(ParentOf(hero), scene.tree["Deep"]->get_transform());
    // At x 30 the hero is past the right end of "Deep" at 12. Finding no ground leaves the
    // position as it was set, including z 0.
    hero->SetPosition(30.0f, 3.0f, 0.0f);
    hero->AdoptGroundBelow();  // nothing below
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(30000, 3000, 0));
}

TEST_F(CharacterProbesTest, GroundUnderTheFeetSetsTheDepthAndAStandingCharacterStays) {
    Show("Deep");
    hero->SetPosition(10.0f, 0.0f, 0.0f);
    // Gravity is on with the feet already at the ground's height. After three ticks y and the
    // vertical velocity are still 0, so a standing character does not build up falling speed while
    // its depth changes to 2000.
    hero->gravityScale = 4.0f;
    Tick(3);
    EXPECT_EQ(hero->get_FixedPosition(), FixInt3(10000, 0, 2000));
    EXPECT_TRUE(hero->get_IsGrounded());
    EXPECT_EQ(hero->velocity.y, 0);
}

/// `x` after the clamp's float round trip when nothing clamps it.
int32_t Unclamped(int32_t x) {
    // A float cannot hold every thousandth exactly, so converting there and back may change the
    // last unit. Expected values pass through the same conversion to avoid a mismatch that has
    // nothing to do with clamping.
    return FixedMath::ToFixed(FixedMath::ToFloat(x));
}

TEST_F(CharacterProbesTest, APlayerIsKeptInsideTheVisibleRangeLessTheMarginsAndPublishesIt) {
    scene.root->AddPlayer(hero);
    rig->minX = -2.0f;
    rig->maxX = 2.0f;
    hero->get_transform()->set_position({10.0f, 1.0f, 0.0f});  // the players' range follows the transforms
    float left = 0.0f;
    float right = 0.0f;
    rig->GetVisibleRangeX(left, right, false, false, 0.0f);
    // The limits are derived from the camera's own answer and not written as numbers, so the test
    // holds when the camera's size or the margins change.
    const int32_t lowest = FixedMath::ToFixed(left + CameraController::EdgeMarginLeft);
    const int32_t highest = FixedMath::ToFixed(right - CameraController::EdgeMarginRight);
    struct Case {
        int32_t proposed, expected;
    };
    for (const Case& c : {Case{0, 0}, Case{100000, highest}, Case{-100000, lowest}}) {
        // Resetting the published range to zero before each case means the values read back can
        // only come from this clamp. What is published is the full visible range; the margins
        // narrow only the position.
        scene.root->SetRange(0.0f, 0.0f);
        FixInt3 p(c.proposed, 1000, 0);
        // The previous position equals the proposed one, so even a player who was already far
        // outside is pulled in. A character that is not a player would be left there.
        hero->ClampToRange(p, FixInt3(c.proposed, 1000, 0));
        EXPECT_EQ(p.x, c.expected) << c.proposed;
        float published[2] = {};
        scene.root->GetRange(published[0], published[1]);
        EXPECT_EQ(published[0], left);
        EXPECT_EQ(published[1], right);
    }

    // Every tick's clamp publishes the range.
    scene.root->SetRange(0.0f, 0.0f);
    Tick();
    float ticked[2] = {};
    scene.root->GetRange(ticked[0], ticked[1]);
    EXPECT_EQ(ticked[0], left);
    EXPECT_EQ(ticked[1], right);

    stage->useStoredViewBounds = true;
    stage->boundsMin = {-0.5f, 0.0f, 0.0f};
    stage->boundsMax = {0.25f, 0.0f, 0.0f};
    FixInt3 p(3000, 1000, 0);
    hero->ClampToRange(p, p);
    // With stored view bounds the limit is exactly `boundsMax.x`: 0.25 gives 250, with no margin
    // taken off.
    EXPECT_EQ(p.x, 250);

    // A character that is not controllable is neither clamped nor allowed to publish: x 100000
    // comes back unchanged and the range stays at the zeros set just before.
    hero->SetControllable(false, false);
    scene.root->SetRange(0.0f, 0.0f);
    p = FixInt3(100000, 1000, 0);
    hero->ClampToRange(p, p);
    EXPECT_EQ(p.x, 100000);
    float published[2] = {};
    scene.root->GetRange(published[0], published[1]);
    EXPECT_EQ(published[1], 0.0f);
}

TEST_F(CharacterProbesTest, AnotherCharacterMayWalkIntoTheRangeButNotOutOfIt) {
    rig->minX = -2.0f;
    rig->maxX = 2.0f;
    float left = 0.0f;
    float right = 0.0f;
    rig->GetVisibleRangeX(left, right, true, false, 0.0f);
    const float l = left + CameraController::EdgeMarginLeft;
    const float r = right - CameraController::EdgeMarginRight;
    const auto at = [](float x) { return FixedMath::ToFixed(x); };
    struct Case {
        const char* name;
        int32_t previous, proposed, expected;
    };
    // The edge holds only a character whose previous position was inside it. From r - 0.2 to r +
    // 0.3 the step is cut at r, while from r + 3 to r + 4 it goes through, so characters placed
    // off screen can walk in or wait without being pulled to the edge.
    const Case cases[] = {
        {"standing far outside", at(r + 5.0f), at(r + 5.0f), Unclamped(at(r + 5.0f))},
        {"walking out on the right", at(r - 0.2f), at(r + 0.3f), at(r)},
        {"walking in from the right", at(r + 3.0f), at(r + 2.0f), Unclamped(at(r + 2.0f))},
        {"walking further out on the right", at(r + 3.0f), at(r + 4.0f), Unclamped(at(r + 4.0f))},
        {"walking out on the left", at(l + 0.2f), at(l - 0.3f), at(l)},
        {"walking further out on the left", at(l - 3.0f), at(l - 4.0f), Unclamped(at(l - 4.0f))},
        {"walking inside", 0, 500, 500},
    };
    for (const Case& c : cases) {
        FixInt3 p(c.proposed, 1000, 0);
        grunt->ClampToRange(p, FixInt3(c.previous, 1000, 0));
        EXPECT_EQ(p.x, c.expected) << c.name;
    }
    grunt->SetControllable(false, false);
    FixInt3 p(at(r + 0.3f), 1000, 0);
    grunt->ClampToRange(p, FixInt3(at(r - 0.2f), 1000, 0));
    // The expected value skips the float round trip used in the table, because without control the
    // position is handed back untouched.
    EXPECT_EQ(p.x, at(r + 0.3f));
}

}  // namespace
}  // namespace game
