// Status effects: what each modifier code writes and takes back, codes outside the table, copies in
// order, and the health regeneration.
#include "game/characters/StatusEffectList.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/characters/AnimatorSpeedModifiers.h"
#include "game/core/SlowMotionController.h"
#include "tests/game/characters/VitalsScene.h"

namespace game::test {
namespace {

using engine::Ref;

// Adds access to Hero's effect list on top of the vitals scene. Effects are added through the
// character, while the tests read the totals from the list itself.
class StatusEffectListTest : public VitalsTest {
protected:
    StatusEffectList& Effects() { return hero->get_StatusEffects(); }

    // Flattens the owned modifiers into pairs of code and value, so that contents and order can be
    // compared in one step.
    std::vector<std::pair<int32_t, float>> Listed() {
        std::vector<std::pair<int32_t, float>> listed;
        for (const std::unique_ptr<StatModifier>& effect : Effects().effects) {
            listed.emplace_back(effect->typeCode, effect->value);
        }
        return listed;
    }
};

// Code 5 adds a share of the base speed and does not compound. With a base of 2.0, each 0.5 adds
// 1.0, giving 3.0 and then 4.0; multiplying the running value would give 4.5.
TEST_F(StatusEffectListTest, SpeedModifiersTakeBackExactlyWhatTheyAdded) {
    hero->baseSpeedMultiplier = 2.0f;
    hero->RefreshSpeed();
    hero->AddStatusEffect(5, 0.5f);
    EXPECT_FLOAT_EQ(hero->speedMultiplier, 3.0f);
    hero->AddStatusEffect(5, 0.5f);
    EXPECT_FLOAT_EQ(hero->speedMultiplier, 4.0f);
    Effects().Clear();
    EXPECT_FLOAT_EQ(hero->speedMultiplier, 2.0f);
    EXPECT_EQ(Effects().speedBonus, 0.0f);

    // Code 6 adds its value as it is, so two effects of 0.2 raise the animation speed by 0.4. The
    // speeds are compared with a tolerance because of float rounding, but the bonus itself must
    // return to exactly 0.
    const Ref<AnimatorSpeedModifiers> speeds = hero->GetComponent<AnimatorSpeedModifiers>();
    const float base = speeds->get_CurrentBaseSpeed();
    hero->AddStatusEffect(6, 0.2f);
    hero->AddStatusEffect(6, 0.2f);
    EXPECT_FLOAT_EQ(speeds->get_CurrentBaseSpeed(), base + 0.4f);
    EXPECT_FLOAT_EQ(Effects().animationSpeedBonus, 0.4f);
    Effects().Clear();
    EXPECT_FLOAT_EQ(speeds->get_CurrentBaseSpeed(), base);
    EXPECT_EQ(Effects().animationSpeedBonus, 0.0f);
}

// Shows how repeated effects of one code combine. Most codes here sum up, but code 9 keeps the
// latest value: 1.0 followed by 0.5 leaves 0.5.
TEST_F(StatusEffectListTest, EachCodeWritesItsTotal) {
    // The bounce count is whole and drops fractions: 2.9 counts as 2. Adding -1.5 leaves 1,
    // whereas rounding each value down would leave 0.
    hero->AddStatusEffect(10, 2.9f);
    EXPECT_EQ(Effects().bonusBounces, 2);
    hero->AddStatusEffect(10, -1.5f);
    EXPECT_EQ(Effects().bonusBounces, 1);
    hero->AddStatusEffect(9, 1.0f);
    hero->AddStatusEffect(9, 0.5f);
    EXPECT_EQ(Effects().specialRangeBonus, 0.5f);
    hero->AddStatusEffect(8, 3.0f);
    hero->AddStatusEffect(8, 2.0f);
    EXPECT_EQ(Effects().armorMaxBonus, 5.0f);
    EXPECT_EQ(Effects().armorRegenBonus, 1.0f);
    // Pairs each summing code with the address of its total. The amounts 0.25 and 0.5 are exact in
    // binary, so 0.75 can be compared without a tolerance.
    for (const auto& [code, total] :
         std::vector<std::pair<int32_t, float*>>{{2, &Effects().regenAmount},
                                                 {3, &Effects().dropChanceBonus},
                                                 {4, &Effects().energyGainBonus},
                                                 {7, &Effects().damageBonus},
                                                 {11, &Effects().escapeCostReduction}}) {
        hero->AddStatusEffect(code, 0.25f);
        hero->AddStatusEffect(code, 0.5f);
        EXPECT_EQ(*total, 0.75f) << "code " << code;
    }
    // Three codes were added twice before the loop and five twice inside it, which makes 16.
    // Effects of the same code stay separate entries.
    EXPECT_EQ(Effects().effects.size(), 16u);
    // The timer is set by hand so that Clear can be seen to leave it alone while it resets the
    // totals.
    Effects().regenTimer = 0.5f;
    Effects().Clear();
    EXPECT_TRUE(Effects().effects.empty());
    EXPECT_EQ(Effects().bonusBounces, 0);
    EXPECT_EQ(Effects().regenAmount, 0.0f);
    EXPECT_EQ(Effects().armorRegenBonus, 0.0f);
    EXPECT_EQ(Effects().regenTimer, 0.5f);  // the regeneration clock stays
}

// Raising a maximum leaves the current value where it was: health stays at 80 of 150, and energy
// at 0. The second health effect counts from the base, 100 + 50 + 50 = 200.
TEST_F(StatusEffectListTest, MaximaGrowWithoutFillingAndCodeTwelveFillsBoth) {
    heroVitals->SetHealth(80.0f);
    hero->AddStatusEffect(0, 50.0f);
    EXPECT_EQ(heroVitals->MaxHealth, 150.0f);
    EXPECT_EQ(heroVitals->get_Health(), 80.0f);
    EXPECT_EQ(hud->GetValues(0).healthFill, 150.0f);
    hero->AddStatusEffect(0, 50.0f);
    EXPECT_EQ(heroVitals->MaxHealth, 200.0f);  // base + both

    hero->AddStatusEffect(1, 40.0f);
    EXPECT_EQ(heroVitals->get_MaxEnergy(), 240.0f);
    EXPECT_EQ(heroVitals->get_Energy(), 0.0f);

    // Code 12 fills health and energy even with a value of 0, so its value does not scale the
    // fill.
    hero->AddStatusEffect(12, 0.0f);
    EXPECT_EQ(heroVitals->get_Health(), 200.0f);
    EXPECT_EQ(heroVitals->get_Energy(), 240.0f);
    EXPECT_EQ(hud->GetValues(0).energy, 240.0f);
}

TEST_F(StatusEffectListTest, CodesOutsideTheTableAddNothing) {
    // 13 and -1 lie directly outside the valid codes 0 to 12, and 99 lies far outside. Such a code
    // must not even leave an entry in the list.
    for (int32_t code : {13, -1, 99}) {
        hero->AddStatusEffect(code, 5.0f);
    }
    EXPECT_TRUE(Effects().effects.empty());
    EXPECT_EQ(heroVitals->MaxHealth, 100.0f);
}

// A copy replaces what the target had: Hero's code 7 is gone and its bonus is back at 0. The new
// modifiers are separate objects that point to Hero's list, so they act on the list that owns
// them.
TEST_F(StatusEffectListTest, ACopyReappliesTheEffectsInOrder) {
    StatusEffectList& source = grunt->get_StatusEffects();
    grunt->AddStatusEffect(3, 0.5f);
    grunt->AddStatusEffect(3, 0.25f);
    hero->AddStatusEffect(7, 1.0f);
    hero->CopyStatusEffects(source);
    EXPECT_EQ(Listed(), (std::vector<std::pair<int32_t, float>>{{3, 0.5f}, {3, 0.25f}}));
    EXPECT_EQ(Effects().dropChanceBonus, 0.75f);
    EXPECT_EQ(Effects().damageBonus, 0.0f);
    EXPECT_NE(Effects().effects[0].get(), source.effects[0].get());
    EXPECT_EQ(Effects().effects[0]->list, &Effects());

    // Clearing the target before reading the source would lose everything here, since both are the
    // same list.
    Effects().CopyFrom(Effects());  // onto itself: kept
    EXPECT_EQ(Listed(), (std::vector<std::pair<int32_t, float>>{{3, 0.5f}, {3, 0.25f}}));
    EXPECT_EQ(Effects().dropChanceBonus, 0.75f);
}

// The interval is one second. Two steps of 0.6 pass it, and the timer returns to 0 instead of
// keeping the 0.2 left over. It runs at full health too, only without healing.
TEST_F(StatusEffectListTest, RegenerationHealsOncePerIntervalOnlyBelowFullHealth) {
    hero->AddStatusEffect(2, 2.0f);
    Effects().Tick(0.6f);
    Effects().Tick(0.6f);
    EXPECT_EQ(Effects().regenTimer, 0.0f);  // full health: the interval passed, nothing healed
    EXPECT_EQ(heroVitals->get_Health(), 100.0f);

    heroVitals->SetHealth(50.0f);
    Effects().Tick(0.5f);
    EXPECT_EQ(heroVitals->get_Health(), 50.0f);
    Effects().Tick(0.5f);
    EXPECT_EQ(heroVitals->get_Health(), 52.0f);
    EXPECT_EQ(hud->GetValues(0).health, 52.0f);

    // The character's tick feeds it slowed seconds: at half speed a heal takes two seconds of ticks.
    scene.root->slowMotion->Push(100.0f, 0.5f);
    // At 0.02 s a tick, 75 ticks are 1.5 s, or 0.75 s when slowed, which is short of the interval.
    // The next 27 bring it to 2.04 s, or 1.02 s slowed, and one heal of 2 follows.
    Tick(75);
    EXPECT_EQ(heroVitals->get_Health(), 52.0f);
    Tick(27);
    EXPECT_EQ(heroVitals->get_Health(), 54.0f);
}

}  // namespace
}  // namespace game::test
