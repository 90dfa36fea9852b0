// The spawn registry: ids, groups, defeat, owners, level objects and a prefab without a tag.
#include "game/core/SpawnRegistry.h"

#include <gtest/gtest.h>

#include "engine/base/Exception.h"
#include "game/characters/Character.h"
#include "game/core/GameObjectPool.h"
#include "game/core/GameRoot.h"
#include "game/levels/LevelManager.h"
#include "game/levels/StageController.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;

// Checks how SpawnRegistry numbers, groups and finds spawned objects, and when it takes a group as
// defeated. Spawn makes an object from one of the inactive prefabs, gives its SpawnTag an id and a
// group and lists it; the queries then work on that list. Despawning through the registry also
// removes the listing, whereas going straight to the pool leaves it in place, and several tests
// turn on that difference.
class SpawnRegistryTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        scene =
            testkit::LoadCoreScene(world(), "-Unit -Crate -Bullet -Untagged Stage(Door -Hidden(Lever) Gate)",
                                   "", [](const testkit::ObjectTree& t) {
                                       t.Add<SpawnTag>("Unit")->spawnName = "grunt";
                                       t.Add<Character>("Unit");
                                       t.Add<SpawnTag>("Crate")->spawnName = "crate";
                                       // The crate has no Character, so this component is what
                                       // lets it hold its group undefeated.
                                       t.Add<DefeatBlocker>("Crate");
                                       t.Add<SpawnTag>("Bullet")->spawnName = "bullet";
                                       t.Add<StageController>("Stage");
                                       // These tags carry their group from the start, unlike the
                                       // prefabs, whose group is passed to Spawn. Lever sits under
                                       // the inactive Hidden.
                                       for (const char* placed : {"Door", "Lever", "Gate"}) {
                                           const Ref<SpawnTag> tag = t.Add<SpawnTag>(placed);
                                           tag->spawnName = placed;
                                           tag->group = "level";
                                       }
                                   });
        registry = scene.registry;
        scene.levels->currentStage = scene.tree["Stage"]->GetComponent<StageController>();
    }

    // Spawns at (x, 2, 0) and returns the tag of the new object, not that of the prefab.
    Ref<SpawnTag> SpawnTagged(const char* prefab, const char* group, float x = 0.0f) {
        return registry->Spawn(scene.tree[prefab], group, x, 2.0f, 0.0f)->GetComponent<SpawnTag>();
    }

    testkit::CoreScene scene;
    Ref<SpawnRegistry> registry;
};

TEST_F(SpawnRegistryTest, IdsStartAtOneAndKeepRisingAfterDespawnAll) {
    const Ref<SpawnTag> first = SpawnTagged("Unit", "wave");
    const Ref<SpawnTag> second = SpawnTagged("Crate", "props");
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(second->id, 2);
    EXPECT_EQ(first->group, "wave");
    registry->DespawnAll();
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(registry->CountInGroup("wave"), 0);
    // DespawnAll empties the groups but leaves the id counter alone, so an id from before it is
    // not handed out again.
    EXPECT_EQ(SpawnTagged("Unit", "wave")->id, 3);
}

TEST_F(SpawnRegistryTest, SpawningPlacesTheObjectAndItsCharacterUnderTheRoot) {
    const Ref<SpawnTag> tag = SpawnTagged("Unit", "wave", 1.5f);
    const Ref<GameObject> unit = tag->get_gameObject();
    EXPECT_TRUE(unit->get_transform()->get_position().Equals({1.5f, 2.0f, 0.0f}));
    // The character keeps its own position in whole thousandths, so 1.5 becomes 1500; Spawn has to
    // set it along with the transform.
    EXPECT_EQ(unit->GetComponent<Character>()->get_FixedPosition(), FixInt3(1500, 2000, 0));
    EXPECT_EQ(unit->get_transform()->get_parent(), scene.root->get_transform());
}

TEST_F(SpawnRegistryTest, GroupsAreDefeatedByDeathRemovalOrLackOfABlocker) {
    EXPECT_TRUE(registry->IsGroupDefeated("unknown"));
    const Ref<SpawnTag> unit = SpawnTagged("Unit", "wave");
    EXPECT_FALSE(registry->IsGroupDefeated("wave"));  // a living character holds its group
    unit->GetComponent<Character>()->dead = true;
    EXPECT_TRUE(registry->IsGroupDefeated("wave"));
    // Brought back to life first, so that the defeat seen next can only come from the removal.
    unit->GetComponent<Character>()->dead = false;
    registry->Despawn(unit);
    EXPECT_TRUE(registry->IsGroupDefeated("wave"));
    EXPECT_EQ(registry->CountInGroup("wave"), 0);

    const Ref<SpawnTag> bullet = SpawnTagged("Bullet", "shots");
    EXPECT_TRUE(registry->IsGroupDefeated("shots"));  // neither a character nor a blocker
    const Ref<SpawnTag> crate = SpawnTagged("Crate", "shots");
    EXPECT_FALSE(registry->IsGroupDefeated("shots"));
    GameObjectPool::Instance->Despawn(crate->get_gameObject());
    // The count covers the bullet and the crate.
    EXPECT_EQ(registry->CountInGroup("shots"), 2);  // despawned past the registry: still listed
    GameObjectPool::Instance->DestroyPooled(crate->get_gameObject());
    // The frame lets the destruction take effect; the listing then refers to a destroyed object,
    // which no longer holds the group.
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(registry->IsGroupDefeated("shots"));  // a destroyed object counts as defeated
    (void)bullet;
}

TEST_F(SpawnRegistryTest, TheOwnerTagIsFoundByTheSpawnedObjectsOwnerId) {
    const Ref<SpawnTag> unit = SpawnTagged("Unit", "wave");
    const Ref<SpawnTag> bullet = SpawnTagged("Bullet", "shots");
    bullet->ownerId = unit->id;
    EXPECT_EQ(registry->FindOwnerTag(bullet->get_gameObject()), unit);
    // The bullet still carries the unit's id, but the lookup goes through the list, where that id
    // is gone.
    registry->Despawn(unit);
    EXPECT_FALSE(registry->FindOwnerTag(bullet->get_gameObject()));
    // Ids start at 1, so 0 matches no tag and stands for having no owner.
    bullet->ownerId = 0;
    EXPECT_FALSE(registry->FindOwnerTag(bullet->get_gameObject()));
}

TEST_F(SpawnRegistryTest, LevelObjectsRegisterUnderTheirPresetGroupsEachTimeAsked) {
    registry->RegisterLevelObjects();
    EXPECT_EQ(registry->CountInGroup("level"), 2);  // the tag under the inactive object is left out
    EXPECT_EQ(registry->FindById(1)->spawnName, "Door");
    EXPECT_EQ(registry->FindById(2)->spawnName, "Gate");
    // A second call does not check for tags already listed: both are added again with new ids, so
    // Door is listed twice and its one tag now has id 3.
    registry->RegisterLevelObjects();
    EXPECT_EQ(registry->CountInGroup("level"), 4);
    EXPECT_EQ(registry->CountByName("Door"), 2);
    EXPECT_EQ(scene.tree["Door"]->GetComponent<SpawnTag>()->id, 3);
    EXPECT_EQ(registry->FindAllByName("Gate").size(), 2u);
    EXPECT_TRUE(registry->Contains(scene.tree["Gate"]->GetComponent<SpawnTag>()));
    EXPECT_FALSE(registry->Contains(scene.tree["Lever"]->GetComponent<SpawnTag>()));
}

TEST_F(SpawnRegistryTest, APrefabWithoutATagFailsBeforeAnythingIsSpawned) {
    EXPECT_THROW(registry->Spawn(scene.tree["Untagged"], "wave", 0.0f, 0.0f, 0.0f),
                 engine::NullReferenceError);
    // The first id handed out is 1, so a counter still at 0 shows that the failed call used none
    // up.
    EXPECT_EQ(registry->get_NextId(), 0);
    EXPECT_EQ(scene.root->get_transform()->get_childCount(), 1);  // only the pool's parking place
}

}  // namespace
}  // namespace game
