// The start conditions: spawn counts, visible enemies, energy, alignment, the target's flag and the
// unit's own busy state, and their missing-part errors.
#include "game/characters/ai/BehaviourCondition.h"

#include <gtest/gtest.h>

#include "engine/object/Transform.h"
#include "game/characters/Vitals.h"
#include "game/characters/ai/AlignedCondition.h"
#include "game/characters/ai/EnergyCondition.h"
#include "game/characters/ai/SelfBusyCondition.h"
#include "game/characters/ai/SpawnCountCondition.h"
#include "game/characters/ai/TargetFlagCondition.h"
#include "game/characters/ai/VisibleEnemyCountCondition.h"
#include "game/core/SpawnRegistry.h"
#include "game/objects/CameraController.h"
#include "tests/game/characters/ai/UnitTest.h"

namespace game {
namespace {

using engine::Ref;

// Checks the start conditions one by one by calling Check with a unit and a target. The fixture
// adds two enemies and a bare Conditions object that carries the condition components, which shows
// that they judge the objects passed in and not their own owner. Tests change a condition's fields
// between calls and expect the next Check to follow them. Where an object lacks the component a
// condition reads, a NullReferenceError is expected instead of a plain false.
class BehaviourConditionTest : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // Two more enemies under the stage: Brute (a unit) and Dummy (a character without a controller).
        Build(
            [](const testkit::ObjectTree& t) {
                testkit::AddUnit(t, "Brute");
                testkit::AddCharacter(t, "Dummy");
                // Tagged as an enemy by hand, so that in the visible-enemy test only the lacking
                // controller can keep Dummy out of the count.
                t["Dummy"]->set_tag(SharedNames::kEnemyTag);
                t.Add<BehaviourCondition>("Conditions");
            },
            testkit::CharacterLayout("Brute") + " " + testkit::CharacterLayout("Dummy") + " Conditions");
        unit = scene.tree["Grunt"];
        player = scene.tree["Hero"];
        conditions = scene.tree["Conditions"];
    }

    Ref<engine::GameObject> unit;
    Ref<engine::GameObject> player;
    Ref<engine::GameObject> conditions;
};

TEST_F(BehaviourConditionTest, TheBaseAlwaysHolds) {
    // The base condition looks at neither argument, so empty references are fine.
    EXPECT_TRUE(conditions->GetComponent<BehaviourCondition>()->Check({}, {}));
}

TEST_F(BehaviourConditionTest, SpawnCounts) {
    scene.registry->RegisterLevelObjects();  // Brute and Dummy: both "grunt"
    const Ref<SpawnCountCondition> condition = conditions->AddComponent<SpawnCountCondition>();
    struct Case {
        std::vector<std::string> names;
        int32_t maxCount;
        bool holds;
    };
    // The counts of the listed names are added up and must not exceed maxCount. Two objects are
    // registered as "grunt", so one name gives 2, which fails against 1 and holds against 2. A
    // name listed twice is counted twice: 2 + 2 = 4 is over 3. An empty list and an unknown name
    // both give 0.
    const Case cases[] = {{{}, 0, true},
                          {{"grunt"}, 1, false},
                          {{"grunt"}, 2, true},
                          {{"grunt", "grunt"}, 3, false},
                          {{"nobody"}, 0, true}};
    for (const Case& c : cases) {
        condition->names = c.names;
        condition->maxCount = c.maxCount;
        EXPECT_EQ(condition->Check(unit, player), c.holds) << c.names.size() << " names, max " << c.maxCount;
    }
}

TEST_F(BehaviourConditionTest, VisibleEnemiesCountOnlyUnitsInsideTheReachableView) {
    const Ref<CameraController> rig = scene.tree["Rig"]->GetComponent<CameraController>();
    rig->minX = 0.0f;
    rig->maxX = 4.0f;
    float left = 0.0f;
    float right = 0.0f;
    // The edges are taken from the camera rig itself, so the positions below follow the limits 0
    // to 4 set above.
    rig->GetVisibleRangeX(left, right, true, false, 0.0f);
    ASSERT_LT(left, right);
    const Ref<VisibleEnemyCountCondition> condition = conditions->AddComponent<VisibleEnemyCountCondition>();
    const auto place = [this](const char* name, float x) {
        scene.tree[name]->get_transform()->set_position({x, 0.0f, 0.0f});
    };
    // Grunt on the left edge, Brute on the right one; Dummy inside but without a controller; Hero (a
    // player) inside.
    place("Grunt", left);
    place("Brute", right);
    place("Dummy", 1.0f);
    condition->minCount = 2;
    // Both edges are inclusive: Grunt exactly on the left one and Brute exactly on the right one
    // make 2.
    EXPECT_TRUE(condition->Check(unit, player));
    condition->minCount = 3;
    EXPECT_FALSE(condition->Check(unit, player));
    // A hundredth of a unit past the edge drops Brute, leaving Grunt alone with a count of 1.
    place("Brute", right + 0.01f);
    condition->minCount = 2;
    EXPECT_FALSE(condition->Check(unit, player));
    condition->minCount = 0;
    EXPECT_TRUE(condition->Check(unit, player));
    // A target is required even with minCount 0, which any count would satisfy.
    EXPECT_THROW(condition->Check(unit, {}), engine::NullReferenceError);
}

TEST_F(BehaviourConditionTest, EnergyAlignmentFlagsAndBusy) {
    // The cost keeps its default: 40 is enough and 39.5 is not, so the comparison includes
    // equality.
    const Ref<EnergyCondition> energy = conditions->AddComponent<EnergyCondition>();
    const Ref<Vitals> vitals = unit->GetComponent<Vitals>();
    vitals->SetEnergy(40.0f);
    EXPECT_TRUE(energy->Check(unit, player)) << "energy equal to the cost";
    vitals->SetEnergy(39.5f);
    EXPECT_FALSE(energy->Check(unit, player));
    EXPECT_THROW(energy->Check(player, unit), engine::NullReferenceError) << "Hero has no vitals";

    const Ref<AlignedCondition> aligned = conditions->AddComponent<AlignedCondition>();
    aligned->tolerance = 0.25f;
    // 0.5, 0.75 and 0.625 are exact in binary, so the distance is exactly 0.25 and tests the
    // strict comparison without rounding. The second distance, 0.125, passes. The 3 units between
    // them in y play no part.
    unit->get_transform()->set_position({0.5f, 0.0f, 0.0f});
    player->get_transform()->set_position({0.75f, 3.0f, 0.0f});
    EXPECT_FALSE(aligned->Check(unit, player)) << "exactly the tolerance apart";
    player->get_transform()->set_position({0.625f, 3.0f, 0.0f});
    EXPECT_TRUE(aligned->Check(unit, player));

    const Ref<TargetFlagCondition> flag = conditions->AddComponent<TargetFlagCondition>();
    EXPECT_FALSE(flag->Check(unit, player));
    hero->hitTurnLock = true;
    EXPECT_TRUE(flag->Check(unit, player));
    // The flag is read from the target, so here the second argument is the one without a
    // character.
    EXPECT_THROW(flag->Check(unit, conditions), engine::NullReferenceError);

    const Ref<SelfBusyCondition> busy = conditions->AddComponent<SelfBusyCondition>();
    EXPECT_FALSE(busy->Check(unit, player));
    unit->GetComponent<Character>()->busy = true;
    EXPECT_TRUE(busy->Check(unit, player));
    // The busy state is read from the unit, so the first argument is the one that must have a
    // character.
    EXPECT_THROW(busy->Check(conditions, player), engine::NullReferenceError);
}

}  // namespace
}  // namespace game
