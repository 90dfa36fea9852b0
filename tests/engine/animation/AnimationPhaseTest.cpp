// The frame loop's animation phase: which animators it steps, by what time, and where in the frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/runtime/Time.h"
#include "tests/engine/animation/AnimationKit.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using testkit::ControllerBuilder;
using testkit::MakeClip;
using testkit::Roller;
using Lines = std::vector<std::string>;

// Notes the animated speed its object's Roller has in Update and in LateUpdate.
class SpeedProbe : public MonoBehaviour {
    ENGINE_TYPE(SpeedProbe, MonoBehaviour, "Test.SpeedProbe")

public:
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }

private:
    void Note(const char* callback) {
        testkit::CallJournal::Record(std::string(callback) + " " +
                                     std::to_string(GetComponent<Roller>()->rollSpeed));
    }
};

class AnimationPhaseTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterAnimationTypes();
        TypeRegistry::Register<Roller>();
        Ref<AnimationClip> clip = MakeClip("roll", 10.0f);
        clip->SetCurve("#Roller.rollSpeed", AnimationCurve::Linear(0.0f, 0.0f, 10.0f, 10.0f));
        controller = ControllerBuilder().Clip(clip).Layer("Base").State("Roll", "roll").Build();
    }

    Ref<Animator> AnimatorOf(const testkit::ObjectTree& tree, const char* name) {
        return tree[name]->GetComponent<Animator>();
    }

    Ref<AnimatorController> controller;
};

TEST_F(AnimationPhaseTest, EnabledAnimatorsOnActiveObjectsAdvanceByTheScaledDelta) {
    const testkit::ObjectTree tree =
        world().LoadScene("Main", "Live Off -Asleep Parent(Child)", [&](const testkit::ObjectTree& t) {
            for (const char* name : {"Live", "Off", "Asleep", "Child"}) {
                t.Add<Roller>(name);
                t.Add<Animator>(name)->set_runtimeAnimatorController(controller);
            }
            t.Add<SpeedProbe>("Live");
        });
    AnimatorOf(tree, "Off")->set_enabled(false);
    testkit::CallJournal::Take();

    world().RunFrame(0.25, 0);
    EXPECT_EQ(testkit::CallJournal::Take(), (Lines{"Update 0.000000", "LateUpdate 0.250000"}));
    Time::set_timeScale(0.5f);
    world().RunFrame(0.25, 0);
    EXPECT_EQ(testkit::CallJournal::Take(), (Lines{"Update 0.250000", "LateUpdate 0.375000"}));

    const auto seconds = [&](const char* name) {
        return AnimatorOf(tree, name)->GetCurrentAnimatorStateInfo(0).normalizedTime * 10.0f;
    };
    EXPECT_FLOAT_EQ(seconds("Live"), 0.375f);
    EXPECT_FLOAT_EQ(seconds("Child"), 0.375f);
    EXPECT_EQ(seconds("Off"), 0.0f);
    EXPECT_EQ(seconds("Asleep"), 0.0f);

    tree["Parent"]->SetActive(false);
    tree["Parent"]->SetActive(true);
    AnimatorOf(tree, "Off")->set_enabled(true);
    world().RunFrame(0.25, 0);
    EXPECT_FLOAT_EQ(seconds("Child"), 0.125f);  // reset by the deactivation
    EXPECT_FLOAT_EQ(seconds("Off"), 0.125f);
}

TEST_F(AnimationPhaseTest, AnAnimatorDisabledByAnEarlierOneIsSkipped) {
    Ref<AnimationClip> clip = MakeClip("switch");
    clip->SetCurve("Second#Animator.enabled", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f), true);
    Ref<AnimatorController> switching =
        ControllerBuilder().Clip(clip).Layer("Base").State("Off", "switch").Build();
    const testkit::ObjectTree tree =
        world().LoadScene("Main", "First(Second)", [&](const testkit::ObjectTree& t) {
            t.Add<Animator>("First")->set_runtimeAnimatorController(switching);
            t.Add<Animator>("Second")->set_runtimeAnimatorController(controller);
        });
    world().RunFrame(0.25, 0);
    EXPECT_FALSE(AnimatorOf(tree, "Second")->get_enabled());
    EXPECT_EQ(AnimatorOf(tree, "Second")->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

}  // namespace
}  // namespace engine
