// The pool: reuse order, messages, parenting, double despawns, foreign objects, animators and clearing.
#include "game/core/GameObjectPool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/object/TypeRegistry.h"
#include "game/core/CommonUtils.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::GameObject;
using engine::Ref;

// Notes the pool's messages with whether its object was active at the time.
class PoolListener : public engine::MonoBehaviour {
    ENGINE_TYPE(PoolListener, engine::MonoBehaviour, "Test.PoolListener")

public:
    void OnSpawned() { Note("OnSpawned"); }
    void OnDespawned() { Note("OnDespawned"); }
    static void Reflect(engine::Reflector<PoolListener>& v) {
        v.method("OnSpawned", &PoolListener::OnSpawned).method("OnDespawned", &PoolListener::OnDespawned);
    }

private:
    // Writes down the active flag at the moment of the call, which makes the order of message and
    // switching visible in the journal.
    void Note(const char* message) {
        testkit::CallJournal::Record(get_name() + "." + message +
                                     (get_gameObject()->get_activeSelf() ? " active" : " inactive"));
    }
};

class GameObjectPoolTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::TypeRegistry::Register<PoolListener>();
        // Storage, Prefab and Hidden start inactive. A spawned copy must therefore be switched on
        // by the pool, and the copy's animator sits where a search limited to active children
        // would miss it.
        tree = world().LoadScene("main", "-Storage World(Parent) -Prefab(-Hidden)",
                                 [](const testkit::ObjectTree& t) {
                                     t.Add<PoolListener>("Prefab");
                                     // A position away from the origin shows whether a copy keeps
                                     // the prefab's local placement under its new parent.
                                     t["Prefab"]->get_transform()->set_localPosition({1.0f, 2.0f, 3.0f});
                                     t.Add<engine::Animator>("Hidden");
                                 });
        prefab = tree["Prefab"];
        // The first object is where despawned instances are parked, the second the parent used
        // when Spawn gets none.
        pool = std::make_unique<GameObjectPool>(tree["Storage"], tree["World"]);
    }

    testkit::ObjectTree tree;
    Ref<GameObject> prefab;
    std::unique_ptr<GameObjectPool> pool;
};

TEST_F(GameObjectPoolTest, SpawnDespawnSpawnHandsBackTheSameObjectWithItsMessages) {
    const Ref<GameObject> first = pool->Spawn(prefab, tree["Parent"]->get_transform(), false);
    EXPECT_TRUE(first->get_activeSelf());
    EXPECT_EQ(first->get_transform()->get_parent(), tree["Parent"]->get_transform());
    EXPECT_TRUE(first->get_transform()->get_localPosition().Equals({1.0f, 2.0f, 3.0f}));
    pool->Despawn(first);
    EXPECT_FALSE(first->get_activeSelf());
    EXPECT_EQ(first->get_transform()->get_parent(), tree["Storage"]->get_transform());
    const Ref<GameObject> again = pool->Spawn(prefab, nullptr, false);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->get_transform()->get_parent(), tree["World"]->get_transform());  // the default parent
    // Both messages arrive while the object is active: OnSpawned follows the switch-on, and
    // OnDespawned comes before the switch-off.
    const std::vector<std::string> expected = {"Prefab(Clone).OnSpawned active",
                                               "Prefab(Clone).OnDespawned active",
                                               "Prefab(Clone).OnSpawned active"};
    EXPECT_EQ(testkit::CallJournal::Take(), expected);
}

TEST_F(GameObjectPoolTest, TheLastParkedInstanceComesBackFirstAndADoubleDespawnParksOnce) {
    const Ref<GameObject> a = pool->Spawn(prefab, nullptr, false);
    const Ref<GameObject> b = pool->Spawn(prefab, nullptr, false);
    pool->Despawn(a);
    pool->Despawn(b);
    // The second call finds b parked already and must not add it again, or two later spawns would
    // hand out the same object.
    pool->Despawn(b);
    EXPECT_TRUE(pool->Contains(b));
    // Parked instances come back last in, first out: b, then a, and after that the pool has to
    // make a new copy.
    EXPECT_EQ(pool->Spawn(prefab, nullptr, false), b);
    EXPECT_EQ(pool->Spawn(prefab, nullptr, false), a);
    EXPECT_NE(pool->Spawn(prefab, nullptr, false), b);  // b was parked once, not twice
}

TEST_F(GameObjectPoolTest, AParkedInstanceDestroyedElsewhereIsDropped) {
    const Ref<GameObject> a = pool->Spawn(prefab, nullptr, false);
    pool->Despawn(a);
    // Destroys the instance behind the pool's back. The pool still holds its reference, so Spawn
    // has to notice that it is dead and pass over it.
    engine::Object::DestroyImmediate(a);
    const Ref<GameObject> fresh = pool->Spawn(prefab, nullptr, false);
    EXPECT_TRUE(fresh);
    EXPECT_TRUE(fresh->get_activeSelf());
}

TEST_F(GameObjectPoolTest, ForeignObjectsAreDestroyedAndClearForgetsWhatIsOut) {
    const Ref<GameObject> stranger = GameObject::Create("Stranger");
    // The pool did not make this object, so it is destroyed rather than parked.
    pool->Despawn(stranger);
    const Ref<GameObject> out = pool->Spawn(prefab, nullptr, false);
    const Ref<GameObject> parked = pool->Spawn(prefab, nullptr, false);
    pool->Despawn(parked);
    // Clear destroys what is parked and only forgets what is out. The spawned object lives on but
    // is now foreign, so despawning it later destroys it.
    pool->Clear();
    // Destruction takes effect with the frame, so the references are checked only after one has
    // run.
    world().RunFrame(0.02, 0);
    EXPECT_FALSE(stranger);
    EXPECT_FALSE(parked);
    EXPECT_TRUE(out);
    EXPECT_FALSE(pool->Contains(out));
    pool->Despawn(out);
    world().RunFrame(0.02, 0);
    EXPECT_FALSE(out);
}

TEST_F(GameObjectPoolTest, DrivenAnimatorsAreSwitchedOffInInactiveChildrenToo) {
    const Ref<GameObject> driven = pool->Spawn(prefab, nullptr, true);
    // The search has to include inactive children, because the prefab's only animator is on
    // Hidden.
    const std::vector<Ref<engine::Animator>> animators =
        CommonUtils::GetComponentsInChildrenList<engine::Animator>(driven, true);
    ASSERT_EQ(animators.size(), 1u);
    EXPECT_FALSE(animators[0]->get_enabled());
}

TEST_F(GameObjectPoolTest, WithoutAParkingPlaceDespawnedObjectsStayWhereTheyAre) {
    // With no parking place the instance keeps the parent it was spawned under.
    GameObjectPool loose(nullptr, tree["World"]);
    const Ref<GameObject> a = loose.Spawn(prefab, tree["Parent"]->get_transform(), false);
    loose.Despawn(a);
    EXPECT_EQ(a->get_transform()->get_parent(), tree["Parent"]->get_transform());
    loose.DestroyPooled(a);
    // The pool forgets the instance at once, while the object itself goes only with the next
    // frame.
    EXPECT_FALSE(loose.Contains(a));
    world().RunFrame(0.02, 0);
    EXPECT_FALSE(a);
}

}  // namespace
}  // namespace game
