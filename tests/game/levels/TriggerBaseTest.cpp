// The trigger base: its trigger modes and cooldowns on the tick clock, and who may fire it by contact.
#include "game/levels/TriggerBase.h"

#include <gtest/gtest.h>

#include "engine/object/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "game/core/GameRoot.h"
#include "game/core/SharedNames.h"
#include "game/core/SpawnTag.h"
#include "game/core/TickScheduler.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/UnitKit.h"

namespace game {
namespace {

using engine::Ref;

/// Counts its firings.
class CountingTrigger : public TriggerBase {
    ENGINE_TYPE(CountingTrigger, TriggerBase, "Test.CountingTrigger")

public:
    int32_t fires = 0;
    static void Reflect(engine::Reflector<CountingTrigger>&) {}
    void OnFire(const Ref<engine::GameObject>&) override { ++fires; }
};

// Holds one trigger zone and two objects with colliders, A tagged as the player and B as an enemy.
// The tests ask CanFire and ShouldFire directly instead of moving the objects into contact, so no
// case depends on positions.
class TriggerBaseTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Registered before the scene is built, because the build callback adds this component.
        engine::TypeRegistry::Register<CountingTrigger>();
        testkit::InstallProjectLayers();
        testkit::InstallProjectTags();
        scene = testkit::LoadCoreScene(world(), "Zone A B", "", [this](const testkit::ObjectTree& t) {
            trigger = t.Add<CountingTrigger>("Zone");
            t.Add<engine::BoxCollider2D>("Zone")->set_isTrigger(true);
            a = t.Add<engine::BoxCollider2D>("A");
            b = t.Add<engine::BoxCollider2D>("B");
            t["A"]->set_tag(SharedNames::kPlayerTag);
            t["B"]->set_tag(SharedNames::kEnemyTag);
            // Untagged on both sides never fires, so every object carries a spawn tag.
            for (const char* name : {"Zone", "A", "B"}) {
                t.Add<SpawnTag>(name);
            }
        });
        world().RunFrame(0.02, 0);  // starts everything
    }

    // The frame time grows with the tick count at 0.02 s a tick, so 24 ticks are one frame of 0.48
    // s, not 24 frames.
    void Tick(int32_t ticks) { world().RunFrame(0.02 * ticks, ticks); }

    testkit::CoreScene scene;
    Ref<CountingTrigger> trigger;
    Ref<engine::BoxCollider2D> a;
    Ref<engine::BoxCollider2D> b;
};

TEST_F(TriggerBaseTest, TriggerModesAndTheirCooldowns) {
    struct Case {
        const char* name;
        int32_t mode;
        // After A fired: may A fire, may B fire; and A again once the cooldown (25 ticks) has passed.
        bool aAgain, bAfterA, aAfterCooldown;
    };
    const Case cases[] = {
        {"0: once", 0, false, false, false},
        {"1: once per object", 1, false, true, false},
        {"2: one cooldown for all", 2, false, false, true},
        {"3: a cooldown per object", 3, false, true, true},
        {"other: no limit", 7, true, true, true},
    };
    for (const Case& c : cases) {
        // The cases share one trigger, so the firing of the previous case has to be cleared first.
        // After mode 0 no waiting would help, and the assertion below would stop the test.
        trigger->Rearm();
        trigger->triggerMode = c.mode;
        const Ref<engine::GameObject> first = a->get_gameObject();
        const Ref<engine::GameObject> second = b->get_gameObject();
        ASSERT_TRUE(trigger->CanFire(first)) << c.name;
        trigger->Fire(first);
        EXPECT_EQ(trigger->CanFire(first), c.aAgain) << c.name;
        // Asking about B tells shared state from state kept per object: in modes 0 and 2 A's
        // firing blocks B as well, in modes 1 and 3 B stays free.
        EXPECT_EQ(trigger->CanFire(second), c.bAfterA) << c.name;
        // The wait is split into 24 and 1 to pin the edge of the cooldown. After a firing at tick
        // t, modes 2 and 3 still refuse A at t + 24 and allow it at t + 25.
        Tick(24);
        EXPECT_EQ(trigger->CanFire(first), c.aAgain) << c.name << ", one tick early";
        Tick(1);
        EXPECT_EQ(trigger->CanFire(first), c.aAfterCooldown) << c.name;
    }
}

TEST_F(TriggerBaseTest, WhoMayFireByContact) {
    struct Case {
        int32_t activation;
        bool player, enemy;
    };
    // Activations 2 and 3 give the same answers here, because the zone carries neither of the two
    // tags yet. The tag change after the loop is what tells them apart. Values 4 and 5 let nobody
    // fire.
    const Case cases[] = {{0, true, false}, {1, false, true},  {2, true, true},
                          {3, true, true},  {4, false, false}, {5, false, false}};
    // Mode 7 sets no limit, so a false answer below can only come from the activation or the tags.
    trigger->triggerMode = 7;
    for (const Case& c : cases) {
        trigger->activation = c.activation;
        EXPECT_EQ(trigger->ShouldFire(a), c.player) << "activation " << c.activation;
        EXPECT_EQ(trigger->ShouldFire(b), c.enemy) << "activation " << c.activation;
    }
    // A tag like the trigger's own cannot fire activation 3.
    trigger->activation = 3;
    trigger->get_gameObject()->set_tag(SharedNames::kEnemyTag);
    EXPECT_FALSE(trigger->ShouldFire(b));
    EXPECT_TRUE(trigger->ShouldFire(a));
}

TEST_F(TriggerBaseTest, ObjectsLinkedByTheirSpawnTagsNeverFireEachOther) {
    trigger->triggerMode = 7;
    trigger->activation = 2;
    const Ref<SpawnTag> zoneTag = trigger->GetComponent<SpawnTag>();
    const Ref<SpawnTag> aTag = a->GetComponent<SpawnTag>();
    zoneTag->id = 4;
    aTag->id = 9;
    // Different ids with no owner set do not link the objects.
    EXPECT_TRUE(trigger->ShouldFire(a));
    aTag->ownerId = 4;  // spawned by the trigger's object
    EXPECT_FALSE(trigger->ShouldFire(a));
    aTag->ownerId = 0;
    // The link counts in both directions: before, A's owner was the zone's id 4, now the zone's
    // owner is A's id 9. The other ownerId is back at 0, so this link alone causes the refusal.
    zoneTag->ownerId = 9;
    EXPECT_FALSE(trigger->ShouldFire(a));
    zoneTag->ownerId = 0;
    // With both owners at 0 the contact fires again, so a refusal follows the current ids and is
    // not remembered.
    EXPECT_TRUE(trigger->ShouldFire(a));
}

}  // namespace
}  // namespace game
