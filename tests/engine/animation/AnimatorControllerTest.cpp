// Controllers and overrides: layer checks naming the state, clip slots in first-use order, override
// pairs, slot lookup by name, and what animators playing an override sample.
#include "engine/animation/AnimatorController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimatorOverrideController.h"
#include "engine/base/Exception.h"
#include "tests/engine/animation/AnimationKit.h"

namespace engine {
namespace {

using testkit::ControllerBuilder;
using testkit::MakeClip;
using testkit::To;
using testkit::When;
using Item = AnimatorControllerProblem::Item;
using Type = AnimatorControllerParameterType;

// The clip tests start from the controller that Base() builds, put override controllers on top of
// it and compare the clips that come out with the handles kept here. The tests of rejected input
// build their own small controller instead, so that one wrong value at a time can be tried. Base()
// has to run before a test touches the clip members, because it is what fills them.
class AnimatorControllerTest : public testkit::AnimatorTest {
protected:
    /// The base controller of the override tests: slots idle, attack, hit in first-use order.
    Ref<AnimatorController> Base() {
        // The clips go into the members before the build so that tests can compare slots with
        // these very objects. They are registered as unused, hit, attack, idle, which differs from
        // the order in which the states use them, so a slot list in registration order would not
        // pass. Five states name three distinct clips: "attack" and "idle" are each used twice and
        // must give one slot each, and "unused" gives none.
        idle = MakeClip("idle");
        attack = MakeClip("attack");
        hit = MakeClip("hit");
        unused = MakeClip("unused");
        return ControllerBuilder()
            .Clip(unused)
            .Clip(hit)
            .Clip(attack)
            .Clip(idle)
            .Layer("Base")
            .State("Idle", "idle")
            .State("Attack", "attack")
            .State("AttackAgain", "attack")
            .Layer("Upper")
            .State("Hit", "hit")
            .State("Idle", "idle")
            .Build();
    }

    // Set by Base(); calling it again replaces all four, and handles taken from the earlier
    // controller no longer match.
    Ref<AnimationClip> idle, attack, hit, unused;
};

// Each case starts from a layer that passes, spoils it in one place and then asks twice:
// CheckLayer returns the problem as a value, and AddLayer throws the same message behind its own
// prefix.
TEST_F(AnimatorControllerTest, LayersAreCheckedAsTheyAreAddedAndProblemsNameTheState) {
    // The indices locate the problem, with -1 for a level that does not apply. An any-state
    // transition has no owning state, so it is given as state -1 with anyState true and its own
    // transition index; a problem of the whole layer has -1 in all three.
    struct Case {
        const char* label;
        std::function<void(AnimatorControllerLayer&)> spoil;
        Item item;
        int32_t state;
        bool anyState;
        int32_t transition;
        int32_t condition;
        std::string message;
    };
    // The order of checks matters in one case: renaming state 1 to "Idle" also leaves state 0's
    // transition to "Walk" without a target, yet the duplicate name is the problem expected. Names
    // therefore have to be checked before destinations.
    const Case cases[] = {
        {"condition on an undeclared parameter",
         [](AnimatorControllerLayer& l) { l.states[0].transitions[0].conditions[0].parameter = "Jump"; },
         Item::ConditionParameter, 0, false, 0, 0,
         "layer 'Base', state 'Idle': condition on undeclared parameter 'Jump'"},
        {"missing clip", [](AnimatorControllerLayer& l) { l.states[1].clip = "walk"; }, Item::Clip, 1, false,
         -1, -1, "layer 'Base', state 'Walk': the clip library has no clip 'walk'"},
        {"unknown destination",
         [](AnimatorControllerLayer& l) { l.anyStateTransitions[0].destinationState = "Fly"; },
         Item::Destination, -1, true, 0, -1, "layer 'Base', any state: transition to unknown state 'Fly'"},
        {"mode that does not fit the type",
         [](AnimatorControllerLayer& l) {
             // "Walking" is declared, so the lookup succeeds and the problem is the mode, not the
             // parameter.
             l.states[0].transitions[0].conditions[0].mode = AnimatorConditionMode::Greater;
         },
         Item::ConditionMode, 0, false, 0, 0,
         "layer 'Base', state 'Idle': condition 'Greater' does not fit the Bool parameter 'Walking'"},
        {"equality on a float",
         [](AnimatorControllerLayer& l) {
             // The whole condition is replaced so that it reads the declared Float "Speed";
             // equality is refused for that type whatever the threshold is.
             l.states[0].transitions[0].conditions[0] = When("Speed", AnimatorConditionMode::Equals, 1.0f);
         },
         Item::ConditionMode, 0, false, 0, 0,
         "layer 'Base', state 'Idle': condition 'Equals' does not fit the Float parameter 'Speed'"},
        {"state declared twice", [](AnimatorControllerLayer& l) { l.states[1].name = "Idle"; },
         Item::StateName, 1, false, -1, -1, "layer 'Base', state 'Idle' is declared twice"},
        {"unknown default state", [](AnimatorControllerLayer& l) { l.defaultState = "Sleep"; },
         Item::DefaultState, -1, false, -1, -1,
         "layer 'Base': the default state 'Sleep' is not a state of the layer"},
        {"negative blend", [](AnimatorControllerLayer& l) { l.states[0].transitions[0].duration = -1.0f; },
         Item::Timing, 0, false, 0, -1,
         "layer 'Base', state 'Idle': the transition to 'Walk' needs a finite exit time and a finite, "
         "non-negative "
         "duration"},
        {"no states",
         [](AnimatorControllerLayer& l) {
             // The any-state transition must go too. It leads to "Idle", which would be an unknown
             // destination once the states are cleared, and the case would then hold two problems.
             l.states.clear();
             l.anyStateTransitions.clear();
         },
         Item::States, -1, false, -1, -1, "layer 'Base' has no states"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new controller and layer for each case keep one spoiled value from reaching the next.
        Ref<AnimatorController> controller = NewObject<AnimatorController>();
        controller->AddParameter("Walking", Type::Bool);
        controller->AddParameter("Speed", Type::Float);
        controller->AddClip(MakeClip("idle"));
        AnimatorControllerLayer layer;
        layer.name = "Base";
        layer.states.resize(2);
        layer.states[0].name = "Idle";
        layer.states[0].clip = "idle";
        // This gives the cases a state transition and a condition, both at index 0, to spoil.
        layer.states[0].transitions.push_back(To("Walk", {When("Walking")}));
        // "Walk" names no clip and still passes, so a state may go without one; a name that is
        // given must be in the library.
        layer.states[1].name = "Walk";
        layer.anyStateTransitions.push_back(To("Idle"));
        // Passing here first shows that the problem found below comes from the spoiled value
        // alone.
        EXPECT_FALSE(controller->CheckLayer(layer).has_value());

        c.spoil(layer);
        const std::optional<AnimatorControllerProblem> problem = controller->CheckLayer(layer);
        // This has to be an ASSERT, since the lines below dereference the optional.
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->item, c.item);
        EXPECT_EQ(problem->state, c.state);
        EXPECT_EQ(problem->anyState, c.anyState);
        EXPECT_EQ(problem->transition, c.transition);
        EXPECT_EQ(problem->condition, c.condition);
        EXPECT_EQ(problem->message, c.message);
        try {
            controller->AddLayer(layer);
            // Reached when AddLayer returns normally, which would otherwise let the case pass
            // unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const ArgumentError& error) {
            EXPECT_EQ(std::string(error.what()), "AnimatorController::AddLayer: " + c.message);
        }
        // A refused layer leaves nothing behind: the check comes before the controller is changed.
        EXPECT_TRUE(controller->get_layers().empty());
    }
}

TEST_F(AnimatorControllerTest, ParametersAndClipsAreUniqueByName) {
    Ref<AnimatorController> controller = NewObject<AnimatorController>();
    controller->AddParameter("Hit", Type::Trigger);
    // The type differs from the first "Hit", so the name alone decides that this is a duplicate.
    EXPECT_THROW(controller->AddParameter("Hit", Type::Bool), ArgumentError);
    EXPECT_THROW(controller->AddParameter("", Type::Bool), ArgumentError);
    controller->AddClip(MakeClip("idle"));
    // This is a second clip object with the same name, so clips clash by name and not by identity.
    EXPECT_THROW(controller->AddClip(MakeClip("idle")), ArgumentError);
    EXPECT_THROW(controller->AddClip(Ref<AnimationClip>()), ArgumentError);
    // The first parameter keeps its place after the refused ones, and its stored hash is the one
    // that Animator::StringToHash gives for the name.
    EXPECT_EQ(controller->get_parameters()[0].nameHash, Animator::StringToHash("Hit"));
}

TEST_F(AnimatorControllerTest, SlotsFollowFirstUseAndOverridePairsFollowTheSlots) {
    Ref<AnimatorController> base = Base();
    EXPECT_EQ(base->get_slotCount(), 3);
    EXPECT_EQ(base->get_animationClips(), (std::vector<Ref<AnimationClip>>{idle, attack, hit}));

    Ref<AnimatorOverrideController> hero = NewObject<AnimatorOverrideController>(base);
    Ref<AnimationClip> heroAttack = MakeClip("hero_attack");
    hero->SetClip("attack", heroAttack);
    hero->SetClip("unused", MakeClip("ignored"));  // not a slot: nothing changes
    hero->SetClip("nothing", MakeClip("ignored"));
    std::vector<AnimatorOverrideController::ClipPair> pairs;
    hero->GetOverrides(pairs);
    // The size must hold before the pairs are indexed.
    ASSERT_EQ(pairs.size(), 3u);
    // A pair holds the base clip first and the clip in effect second. A slot without an override
    // repeats the base clip instead of giving null.
    EXPECT_TRUE(pairs[0].first == idle && pairs[0].second == idle);
    EXPECT_TRUE(pairs[1].first == attack && pairs[1].second == heroAttack);
    EXPECT_TRUE(pairs[2].first == hit && pairs[2].second == hit);
    // The count is that of the slots, not of the replaced clips: one override is set, but there
    // are three slots.
    EXPECT_EQ(hero->get_overridesCount(), 3);
    EXPECT_TRUE((*hero)["attack"] == heroAttack);
    EXPECT_TRUE((*hero)["idle"] == idle);
    // The base library does hold a clip "unused" and SetClip was called with that name, but no
    // state plays it, so the lookup finds no slot and gives null.
    EXPECT_FALSE((*hero)["unused"]);
    EXPECT_EQ(hero->get_animationClips(), (std::vector<Ref<AnimationClip>>{idle, heroAttack, hit}));

    hero->SetClip("attack", Ref<AnimationClip>());  // back to the base clip
    EXPECT_TRUE((*hero)["attack"] == attack);
}

TEST_F(AnimatorControllerTest, OverridesChainAndNeverLeadBackToThemselves) {
    Ref<AnimatorController> base = Base();
    Ref<AnimatorOverrideController> family = NewObject<AnimatorOverrideController>(base);
    Ref<AnimationClip> familyHit = MakeClip("family_hit");
    family->SetClip("hit", familyHit);
    Ref<AnimatorOverrideController> member = NewObject<AnimatorOverrideController>(family);
    Ref<AnimationClip> memberIdle = MakeClip("member_idle");
    member->SetClip("idle", memberIdle);
    // GetGraph follows the chain member, family, base to the controller that owns the states.
    EXPECT_TRUE(member->GetGraph() == base);
    // Each slot takes the nearest override: idle from member, hit from family, and attack from the
    // base because neither replaces it.
    EXPECT_EQ(member->get_animationClips(), (std::vector<Ref<AnimationClip>>{memberIdle, attack, familyHit}));
    // family under member would close the loop family, member, family, and a search for the graph
    // would have no end. The next line tries the shortest loop.
    EXPECT_THROW(family->set_runtimeAnimatorController(member), ArgumentError);
    EXPECT_THROW(family->set_runtimeAnimatorController(family), ArgumentError);
    EXPECT_TRUE(family->get_runtimeAnimatorController() == base);
    EXPECT_TRUE((*family)["hit"] == familyHit);  // the refused base kept the overrides

    // This is the base it already has, and assigning it still counts as a new one.
    family->set_runtimeAnimatorController(base);
    EXPECT_TRUE((*family)["hit"] == hit);  // a new base drops them
    EXPECT_EQ(NewObject<AnimatorOverrideController>()->get_overridesCount(), 0);
}

TEST_F(AnimatorControllerTest, AnAnimatorPlayingAnOverrideSamplesTheOverridingClip) {
    Ref<AnimatorController> base = Base();
    // Base() has to come first, as it makes the clip. The event text tells which clip was sampled.
    attack->AddEvent(testkit::Event(0.0f, "Say", "base"));
    Ref<AnimationClip> heroAttack = MakeClip("hero_attack", 0.5f);
    heroAttack->AddEvent(testkit::Event(0.0f, "Say", "hero"));
    Ref<AnimatorOverrideController> hero = NewObject<AnimatorOverrideController>(base);
    // The animator is made while hero has no overrides, so the later SetClip must reach an
    // animator that is already playing.
    Ref<Animator> animator = MakeAnimator(hero);
    animator->Play("Attack");
    animator->Update(0.1f);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Hero.Say(base)"});

    hero->SetClip("attack", heroAttack);  // taken up from the next update on
    // "AttackAgain" shares the "attack" slot, so one override covers both states. Starting another
    // state begins at time 0, where the event sits.
    animator->Play("AttackAgain");
    animator->Update(0.1f);
    EXPECT_EQ(Journal(), std::vector<std::string>{"Hero.Say(hero)"});
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).length, 0.5f);
    // 0.1 s into the 0.5 s clip is 0.2 of its length; the base clip's length no longer counts.
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.2f);
}

}  // namespace
}  // namespace engine
