// Object keys (format, locale, component index, no clock) and the object lookups and bounds tests.
#include "game/core/ObjectUtil.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Text.h"
#include "engine/object/ProjectSettings.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/characters/Character.h"
#include "game/core/GameRoot.h"
#include "game/core/SlowMotionController.h"
#include "game/core/TickScheduler.h"
#include "game/levels/LevelManager.h"
#include "game/levels/LevelPreviewCamera.h"
#include "game/levels/LevelPreviewManager.h"
#include "tests/support/CoreScene.h"
#include "tests/support/InEveryLocale.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;

// Checks what ObjectUtil derives from objects: their keys, overlaps, mirroring, segment hits and
// slow motion controller. Each test starts from the small scene loaded in SetUp, changes
// positions, components or parents, and asks again. Two answers depend on the clock: a key carries
// the current tick, and a collider added within a tick is found by segment tests only after the
// next one.
class ObjectUtilTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::ProjectSettings::SetLayerName(8, "Ground");
        scene = testkit::LoadCoreScene(world(), "Stage(First Hero)", "Box");
    }

    // Gives the named object a new box collider centred on its position, so centre 0 and size 2
    // span -1 to 1. The name must be in the loaded scene, and each call adds another collider.
    Ref<engine::BoxCollider2D> BoxAt(const char* name, engine::Vector2 center, engine::Vector2 size) {
        const Ref<GameObject> object = scene.tree[name];
        object->get_transform()->set_position({center.x, center.y, 0.0f});
        const Ref<engine::BoxCollider2D> box = object->AddComponent<engine::BoxCollider2D>();
        box->set_size(size);
        return box;
    }

    testkit::CoreScene scene;
};

TEST_F(ObjectUtilTest, KeysListNameTypeSiblingPositionTickAndComponentIndex) {
    const Ref<GameObject> hero = scene.tree["Hero"];
    // Only x and y show up in the expected keys, with three decimals; a key that took in z would
    // not match.
    hero->get_transform()->set_position({1.5f, -2.25f, 7.0f});
    const Ref<testkit::JournalBehaviour> first = hero->AddComponent<testkit::JournalBehaviour>();
    const Ref<testkit::JournalBehaviour> second = hero->AddComponent<testkit::JournalBehaviour>();
    for (int i = 0; i < 3; ++i) {
        scene.clock->Tick();
    }
    // The same text is expected under each locale tried, decimal points included; the locale's
    // name is printed with a failure.
    testkit::InEveryLocale([&](const char* locale) {
        EXPECT_EQ(ObjectUtil::ObjectKey(first), "Hero|Test.JournalBehaviour|1|1.500|-2.250|3|0|1") << locale;
        EXPECT_EQ(ObjectUtil::ObjectKey(second), "Hero|Test.JournalBehaviour|1|1.500|-2.250|3|0|2") << locale;
    });
    // A root's sibling index is its place among its scene's roots.
    EXPECT_EQ(engine::Split(ObjectUtil::ObjectKey(scene.clock), '|')[2], "0");
    EXPECT_EQ(engine::Split(ObjectUtil::ObjectKey(scene.levels), '|')[2], "2");
}

TEST_F(ObjectUtilTest, KeysReadTickZeroWithoutAClock) {
    // Drops the scene that SetUp loaded, and its clock with it, so the tick field has to fall back
    // to 0.
    RestartWorld();
    const Ref<GameObject> loose = GameObject::Create("Loose");
    const Ref<testkit::JournalBehaviour> probe = loose->AddComponent<testkit::JournalBehaviour>();
    EXPECT_EQ(ObjectUtil::ObjectKey(probe), "Loose|Test.JournalBehaviour|0|0.000|0.000|0|0|1");
}

TEST_F(ObjectUtilTest, BoundsOverlapRoundsToTwoDecimalsAndIgnoresTouchingEdges) {
    const Ref<engine::BoxCollider2D> a = BoxAt("First", {0.0f, 0.0f}, {2.0f, 2.0f});
    const Ref<engine::BoxCollider2D> b = BoxAt("Hero", {2.0f, 0.0f}, {2.0f, 2.0f});
    EXPECT_FALSE(ObjectUtil::BoundsOverlap(a, b));  // sharing an edge
    // The left edge of b is now 1.996 - 1 = 0.996, a real overlap of 0.004 that the rounding
    // hides; at 1.9 it is 0.9, and the overlap of 0.1 survives.
    b->get_transform()->set_position({1.996f, 0.0f, 0.0f});
    EXPECT_FALSE(ObjectUtil::BoundsOverlap(a, b));  // 0.996 rounds to 1.0: touching again
    b->get_transform()->set_position({1.9f, 0.0f, 0.0f});
    EXPECT_TRUE(ObjectUtil::BoundsOverlap(a, b));
    EXPECT_TRUE(ObjectUtil::ContainsXY(a->get_bounds(), 1.0f, -1.0f));  // edges included
    EXPECT_FALSE(ObjectUtil::ContainsXY(a->get_bounds(), 1.01f, 0.0f));
}

TEST_F(ObjectUtilTest, MirroredMeansFacingLeftOrExactlyHalfATurn) {
    const Ref<GameObject> plain = scene.tree["First"];
    plain->get_transform()->set_eulerAngles({0.0f, 180.0f, 0.0f});
    EXPECT_TRUE(ObjectUtil::IsMirrored(plain));
    plain->get_transform()->set_eulerAngles({0.0f, 179.9f, 0.0f});
    EXPECT_FALSE(ObjectUtil::IsMirrored(plain));
    const Ref<GameObject> hero = scene.tree["Hero"];
    // The hero is not rotated in this test, so only the flag can make it mirrored.
    hero->AddComponent<Character>()->facingLeft = true;
    EXPECT_TRUE(ObjectUtil::IsMirrored(hero));  // the character's flag, whatever the rotation
}

TEST_F(ObjectUtilTest, SegmentsHitCollidersOfTheWorldWhoseLayerBitIsInTheFilter) {
    const Ref<engine::BoxCollider2D> box = BoxAt("Box", {0.0f, 0.0f}, {2.0f, 2.0f});
    box->get_gameObject()->set_layer(8);
    // The filter is a bit mask: layer 8 is 1 << 8 = 256, while the plain number 8 has only bit 3
    // set.
    const int32_t ground = 1 << 8;
    EXPECT_TRUE(ObjectUtil::SegmentHitsColliders(ground, {-0.5f, 0.0f}, {0.5f, 0.0f}));  // wholly inside
    EXPECT_TRUE(ObjectUtil::SegmentHitsColliders(ground, {1.0f, 1.0f}, {3.0f, 3.0f}));   // a corner
    EXPECT_FALSE(ObjectUtil::SegmentHitsColliders(ground, {2.0f, 2.0f}, {3.0f, 3.0f}));
    EXPECT_FALSE(
        ObjectUtil::SegmentHitsColliders(8, {-0.5f, 0.0f}, {0.5f, 0.0f}));  // the number 8 is not bit 8

    // The collider list is gathered once per tick: a collider added within the tick shows at the next.
    BoxAt("Hero", {10.0f, 0.0f}, {2.0f, 2.0f})->get_gameObject()->set_layer(8);
    // The segment from 9.5 to 10.5 lies inside the hero's box, which spans 9 to 11, so the miss
    // below comes from the list gathered earlier in this tick.
    scene.tree["Hero"]->get_transform()->SetParent(scene.root->get_transform());
    EXPECT_FALSE(ObjectUtil::SegmentHitsColliders(ground, {9.5f, 0.0f}, {10.5f, 0.0f}));
    scene.clock->Tick();
    EXPECT_TRUE(ObjectUtil::SegmentHitsColliders(ground, {9.5f, 0.0f}, {10.5f, 0.0f}));
}

TEST_F(ObjectUtilTest, PreviewLevelsGetTheirOwnSlowMotionOnFirstDemand) {
    EXPECT_EQ(ObjectUtil::GetSlowMotionFor(scene.tree["Hero"]), scene.root->slowMotion);
    const Ref<GameObject> preview = scene.tree["Stage"];
    // Turns Stage, the parent of First and Hero, into a preview level; the first request then
    // creates the controller on Stage, and later ones share it.
    preview->AddComponent<LevelPreviewCamera>();
    const Ref<SlowMotionController> own = ObjectUtil::GetSlowMotionFor(scene.tree["Hero"]);
    EXPECT_TRUE(own);
    EXPECT_EQ(own->get_gameObject(), preview);
    EXPECT_EQ(ObjectUtil::GetSlowMotionFor(scene.tree["First"]), own);
}

}  // namespace
}  // namespace game
