// Grabbing: what a grab zone will not catch and catches later, the random hold offsets in draw order,
// a second grab, the holder's own captives dropped, the zone switched off, and release events.
#include "game/characters/GrabZone.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object/ProjectSettings.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/characters/Character.h"
#include "game/characters/Vitals.h"
#include "game/core/FixedMath.h"
#include "game/core/GameRoot.h"
#include "game/core/SharedNames.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/UnitKit.h"

namespace game {
namespace {

using engine::Ref;

/// Under the game root: the enemy "Grunt" with its grab zone "GruntZone" (a 2 x 2 trigger on the enemy
/// attack layer, switched off, holding at "GruntHand" 1 unit up) at x 0; the players "Hero" at x 0.5 and
/// "Mate" at x -0.5 under "Home", with hurtboxes; no gravity anywhere.
class GrabZoneTest : public testkit::WorldTest {
protected:
    // Layers and tags are installed before the scene is loaded because the builder looks layers up
    // by name, "EnemyBody" and "EnemyAttack". The references to characters, vitals and transforms
    // are fetched after loading, when the components they point to exist.
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        testkit::InstallProjectTags();
        scene = testkit::LoadCoreScene(
            world(), "Rig(Camera)",
            "Home(" + testkit::CharacterLayout("Hero", false, true) + " " +
                testkit::CharacterLayout("Mate", false, true) + ") Grunt(GruntBody GruntZone(GruntHand))",
            [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                for (const char* name : {"Hero", "Mate"}) {
                    testkit::CharacterParts parts;
                    parts.spawnName = name;
                    // Without gravity the players stay where they are placed, so a test can run
                    // several ticks and still find them inside the zone.
                    testkit::AddCharacter(t, name, parts)->gravityScale = 0.0f;
                    testkit::AddHurtbox(t, std::string(name) + "Hurt");
                    t[std::string(name) + "Hurt"]->set_tag(SharedNames::kPlayerTag);
                }
                // The zone box is 2 wide and centred on x 0, so it covers x -1 to 1. Both players
                // stand within that width on opposite sides of its middle, which is what lets one
                // test check the two facings.
                t["Hero"]->get_transform()->set_position({0.5f, 0.0f, 0.0f});
                t["Mate"]->get_transform()->set_position({-0.5f, 0.0f, 0.0f});
                testkit::CharacterParts grunt;
                grunt.layer = engine::ProjectSettings::NameToLayer("EnemyBody");
                testkit::AddCharacter(t, "Grunt", grunt)->gravityScale = 0.0f;
                t["Grunt"]->set_tag(SharedNames::kEnemyTag);
                t["GruntZone"]->set_tag(SharedNames::kEnemyTag);
                t["GruntZone"]->set_layer(engine::ProjectSettings::NameToLayer("EnemyAttack"));
                zoneBox = t.Add<engine::BoxCollider2D>("GruntZone");
                zoneBox->set_isTrigger(true);
                zoneBox->set_size({2.0f, 2.0f});
                zoneBox->set_offset({0.0f, 1.0f});
                // The box starts disabled so that nobody is caught during setup. Each test chooses
                // the moment of the first catch, after seeding the generator or blocking a target.
                zoneBox->set_enabled(false);
                zone = t.Add<GrabZone>("GruntZone");
                zone->Holder = t["GruntHand"]->get_transform();
                zone->PlayAttachTrigger = false;
                t["GruntHand"]->get_transform()->set_localPosition({0.0f, 1.0f, 0.0f});
            });
        hero = scene.tree["Hero"]->GetComponent<Character>();
        mate = scene.tree["Mate"]->GetComponent<Character>();
        // The vitals sit on the hurtbox object and not on the character, so conditions such as
        // guard and armour are set through a different object than the character's own flags.
        heroVitals = scene.tree["HeroHurt"]->GetComponent<Vitals>();
        home = scene.tree["Home"]->get_transform();
        hand = zone->Holder;
        world().RunFrame(0.02, 0);  // starts everything
    }

    // One tick is 0.02 s, and the whole request is run as a single frame: Tick(3) is one frame of
    // 0.06 s holding three ticks.
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    /// Switches the zone on and lets it catch for one tick.
    void Open() {
        zoneBox->set_enabled(true);
        Tick();
    }

    // Switches the zone off and runs a tick. The tests rely on two results: the living captives
    // are free afterwards, and the next Open can catch the same colliders again.
    void Close() {
        zoneBox->set_enabled(false);
        Tick();
    }

    testkit::CoreScene scene;
    Ref<engine::BoxCollider2D> zoneBox;
    Ref<GrabZone> zone;
    Ref<Character> hero, mate;
    Ref<Vitals> heroVitals;
    Ref<engine::Transform> home, hand;
};

// Predicts the hold offsets by drawing four numbers from seed 7, then seeding again so that the
// grabs receive the same four. Hero gets the first pair as x and y, Mate the second pair. A change
// in the number or order of draws breaks the match.
TEST_F(GrabZoneTest, TwoGrabsInOneTickDrawXThenYForEachInOrder) {
    FixedMath::InitRandom(7);
    float draws[4];
    for (float& d : draws) {
        d = FixedMath::RandomRange(-Character::kHoldOffset, Character::kHoldOffset);
    }
    FixedMath::InitRandom(7);
    Open();
    // Two grabs make two draws each. The prediction loop also made four calls, so the count of 4
    // holds only because seeding again starts the counter afresh.
    ASSERT_EQ(FixedMath::get_randomRangeCalls(), 4);
    ASSERT_TRUE(hero->attached);
    ASSERT_TRUE(mate->attached);
    // The candidates are met in hierarchy order: the hero's hurtbox first.
    EXPECT_EQ(hero->get_transform()->get_localPosition(), engine::Vector3(draws[0], draws[1], 0.0f));
    EXPECT_EQ(mate->get_transform()->get_localPosition(), engine::Vector3(draws[2], draws[3], 0.0f));
    // The captive becomes a child of the holder and remembers its old parent, which is where a
    // later release puts it back.
    EXPECT_EQ(hero->get_transform()->get_parent(), hand);
    EXPECT_EQ(hero->savedParent, home);
    EXPECT_EQ(hero->gravityScale, 0.0f);
    EXPECT_EQ(hero->bodyObject->GetComponent<engine::SpriteRenderer>()->get_sortingOrder(),
              Character::kHeldSortingOrder);
    EXPECT_TRUE(hero->get_FacingLeft());   // right of the zone: turned toward it
    EXPECT_FALSE(mate->get_FacingLeft());  // left of it
}

// Each case blocks Hero alone and leaves Mate as a control, proving that the zone was working.
// Hero is missed on entry, missed again when the condition ends inside the zone, and caught once
// the zone has been closed and reopened.
TEST_F(GrabZoneTest, ATargetThatCannotBeCaughtNowIsCaughtOnALaterEntry) {
    struct Case {
        const char* name;
        // Both functions take the character and the vitals because a condition may live on either
        // one: hitImmune and invulnerable on the character, the guard and armour values on the
        // vitals.
        void (*block)(Character&, Vitals&);
        void (*lift)(Character&, Vitals&);
    };
    const Case cases[] = {
        {"hit-immune", [](Character& c, Vitals&) { c.hitImmune = true; },
         [](Character& c, Vitals&) { c.hitImmune = false; }},
        {"guarding", [](Character&, Vitals& v) { v.Guard = 5.0f; },
         [](Character&, Vitals& v) { v.Guard = 0.0f; }},
        {"super armour", [](Character&, Vitals& v) { v.SuperArmor = true; },
         [](Character&, Vitals& v) { v.SuperArmor = false; }},
        {"armour", [](Character&, Vitals& v) { v.ArmorActive = true; },
         [](Character&, Vitals& v) { v.ArmorActive = false; }},
        {"invulnerable", [](Character& c, Vitals&) { c.invulnerable = true; },
         [](Character& c, Vitals&) { c.invulnerable = false; }},
    };
    for (const Case& c : cases) {
        c.block(*hero, *heroVitals);
        Open();
        EXPECT_FALSE(hero->attached) << c.name;
        EXPECT_TRUE(mate->attached) << c.name;
        // Still inside: no new entry, so nothing happens when the condition ends.
        c.lift(*hero, *heroVitals);
        // This tick would show a zone that keeps testing the targets already inside it. Only an
        // entry counts, so Hero must still be free.
        Tick();
        EXPECT_FALSE(hero->attached) << c.name;
        // Closing ends the activation. Without it Hero would still count as having entered, and
        // the second Open could not catch him.
        Close();
        EXPECT_FALSE(mate->attached) << c.name;
        Open();
        EXPECT_TRUE(hero->attached) << c.name;
        Close();
        // Both players go back under "Home", so the next case starts from the same hierarchy.
        hero->SetParent(home);
        mate->SetParent(home);
    }
}

// Hero is let go while the zone stays open. Three more ticks must not catch him again, but a new
// activation must.
TEST_F(GrabZoneTest, EachColliderIsCaughtOncePerActivationOfTheZone) {
    Open();
    hero->Detach(0.0f, 0.0f);
    hero->SetParent(home);
    Tick(3);
    EXPECT_FALSE(hero->attached);
    Close();
    Open();
    EXPECT_TRUE(hero->attached);
}

// Closing must undo the whole grab: the parent, the gravity and the zone's own list of captives. A
// release of this kind gives no upward speed, so velocity.y stays 0.
TEST_F(GrabZoneTest, SwitchingTheZoneOffFreesEveryHeldLivingCharacter) {
    Open();
    ASSERT_TRUE(hero->attached && mate->attached);
    Close();
    for (const Ref<Character>& c : {hero, mate}) {
        EXPECT_FALSE(c->attached) << c->get_gameObject()->get_name();
        EXPECT_EQ(c->get_transform()->get_parent(), home);
        EXPECT_EQ(c->gravityScale, c->baseGravityScale);
        EXPECT_EQ(c->velocity.y, 0);
    }
    EXPECT_TRUE(zone->Grabbed.empty());
}

// The second grab moves Hero from the hand to "GruntBody" but must not overwrite the saved parent.
// If it did, Detach would hang him on the first holder again instead of returning him to "Home".
TEST_F(GrabZoneTest, ASecondGrabKeepsTheFirstSavedParent) {
    Open();
    const Ref<engine::Transform> other = scene.tree["GruntBody"]->get_transform();
    hero->AttachTo(true, other, false);
    EXPECT_EQ(hero->get_transform()->get_parent(), other);
    EXPECT_EQ(hero->savedParent, home);
    hero->Detach(0.0f, 5.0f);
    EXPECT_EQ(hero->get_transform()->get_parent(), home);
    // Velocity is kept in thousandths of a unit: the speed of 5.0 given to Detach becomes 5000.
    EXPECT_EQ(hero->velocity.y, 5000);
    EXPECT_EQ(hero->bodyObject->GetComponent<engine::SpriteRenderer>()->get_sortingOrder(),
              hero->bodyRestSortingOrder);
}

// Grunt holds both players when he is caught himself. His captives must be let go and returned to
// "Home", while he ends up attached.
TEST_F(GrabZoneTest, AHolderThatIsCaughtDropsWhatItHeld) {
    Open();
    const Ref<Character> grunt = scene.tree["Grunt"]->GetComponent<Character>();
    grunt->AttachTo(false, home, false);
    EXPECT_FALSE(hero->attached);
    EXPECT_FALSE(mate->attached);
    EXPECT_EQ(hero->get_transform()->get_parent(), home);
    EXPECT_TRUE(grunt->attached);
}

// The event text is the word "release" followed by two numbers, separated by commas. A text that
// fails to parse must leave the captives held, so the loop can try one after another on the same
// grab.
TEST_F(GrabZoneTest, AReleaseEventLetsGoAtItsSpeedAndIgnoresMalformedTexts) {
    Open();
    // The cases include a missing second number, a wrong word, a letter in place of a number, a
    // number with a trailing letter ("2y") and a gap between two commas.
    for (const char* text : {"release,1", "drop,1,2", "release,x,2", "release,1,2y", "", "release,,2"}) {
        zone->ReleaseOnEvent(text);
        EXPECT_TRUE(hero->attached) << '"' << text << '"';
    }
    // Fields after the second number are ignored. The second number is the vertical speed, so 2.5
    // becomes 2500 in thousandths.
    zone->ReleaseOnEvent("release,1,2.5,extra");
    EXPECT_FALSE(hero->attached);
    EXPECT_FALSE(mate->attached);
    EXPECT_EQ(hero->velocity.y, 2500);
}

// The dead flag is set directly, so Hero is still attached when the release comes. The idle
// release frees only Mate, and the release with its first argument true then frees Hero despite
// the flag.
TEST_F(GrabZoneTest, IdleReleaseSkipsTheDeadAndForcedReleaseTakesThemToo) {
    Open();
    hero->dead = true;
    zone->ReleaseAllIdle();
    EXPECT_TRUE(hero->attached);
    EXPECT_FALSE(mate->attached);
    zone->ReleaseAll(true, 0.0f, 0.0f);
    EXPECT_FALSE(hero->attached);
}

}  // namespace
}  // namespace game
