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
    // Looks up the `Roller` on each call, so the probe's object must have one. Comparing the two
    // callbacks of one frame shows whether the animation step fell between them.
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
        // The curve rises from 0 to 10 over 10 seconds, so `rollSpeed` equals the seconds played
        // and the journal can be read as a clock.
        clip->SetCurve("#Roller.rollSpeed", AnimationCurve::Linear(0.0f, 0.0f, 10.0f, 10.0f));
        controller = ControllerBuilder().Clip(clip).Layer("Base").State("Roll", "roll").Build();
    }

    Ref<Animator> AnimatorOf(const testkit::ObjectTree& tree, const char* name) {
        return tree[name]->GetComponent<Animator>();
    }

    // Shared by the animators of a test; playback time belongs to each animator, which is why
    // their times can differ below.
    Ref<AnimatorController> controller;
};

// Four animators share one controller: `Live` and `Child` should advance, while `Off` is disabled
// and `Asleep` is on an inactive object, so both should stay at zero.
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
    // Drops anything journaled while loading, so the next `Take` holds one frame only.
    testkit::CallJournal::Take();

    world().RunFrame(0.25, 0);
    // `Update` still sees 0 and `LateUpdate` sees 0.25, which places the animation step between
    // them.
    EXPECT_EQ(testkit::CallJournal::Take(), (Lines{"Update 0.000000", "LateUpdate 0.250000"}));
    Time::set_timeScale(0.5f);
    world().RunFrame(0.25, 0);
    // At half scale the frame adds 0.25 * 0.5 = 0.125, giving 0.375 in `LateUpdate`; `Update` sees
    // the value left by the frame before.
    EXPECT_EQ(testkit::CallJournal::Take(), (Lines{"Update 0.250000", "LateUpdate 0.375000"}));

    const auto seconds = [&](const char* name) {
        // Normalized time is a fraction of the 10-second clip, so multiplying by 10 gives seconds.
        return AnimatorOf(tree, name)->GetCurrentAnimatorStateInfo(0).normalizedTime * 10.0f;
    };
    EXPECT_FLOAT_EQ(seconds("Live"), 0.375f);
    EXPECT_FLOAT_EQ(seconds("Child"), 0.375f);
    EXPECT_EQ(seconds("Off"), 0.0f);
    EXPECT_EQ(seconds("Asleep"), 0.0f);

    // Switched off and on with no frame between, so the restart checked below comes from the
    // deactivation itself and not from a skipped step. The time scale is still 0.5, so one frame
    // is worth 0.125 seconds.
    tree["Parent"]->SetActive(false);
    tree["Parent"]->SetActive(true);
    AnimatorOf(tree, "Off")->set_enabled(true);
    world().RunFrame(0.25, 0);
    EXPECT_FLOAT_EQ(seconds("Child"), 0.125f);  // reset by the deactivation
    EXPECT_FLOAT_EQ(seconds("Off"), 0.125f);
}

TEST_F(AnimationPhaseTest, AnAnimatorDisabledByAnEarlierOneIsSkipped) {
    Ref<AnimationClip> clip = MakeClip("switch");
    // The part before "#" names the child to write to; the fixture's path has none and targets the
    // animator's own object. Both ends of the curve are 0, so the very first step writes false.
    clip->SetCurve("Second#Animator.enabled", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 0.0f), true);
    Ref<AnimatorController> switching =
        ControllerBuilder().Clip(clip).Layer("Base").State("Off", "switch").Build();
    // The parent comes before its child in scene order, so `First` writes the flag before `Second`
    // has its turn in the same phase.
    const testkit::ObjectTree tree =
        world().LoadScene("Main", "First(Second)", [&](const testkit::ObjectTree& t) {
            t.Add<Animator>("First")->set_runtimeAnimatorController(switching);
            t.Add<Animator>("Second")->set_runtimeAnimatorController(controller);
        });
    world().RunFrame(0.25, 0);
    EXPECT_FALSE(AnimatorOf(tree, "Second")->get_enabled());
    // A time of exactly zero shows that the skip took effect within the frame, not from the next
    // one.
    EXPECT_EQ(AnimatorOf(tree, "Second")->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.0f);
}

// Notes its object's name whenever an animator writes its field: the order of the phase's updates.
class Recorder : public MonoBehaviour {
    ENGINE_TYPE(Recorder, MonoBehaviour, "Test.Recorder")

public:
    float value = 0.0f;
    static void Reflect(Reflector<Recorder>& v) { v.field("value", &Recorder::value); }
    // Only the name is noted, since the test compares order and not values. The clip has one
    // curve, so each animator step leaves one line.
    void OnFieldWritten() noexcept override { testkit::CallJournal::Record(get_name()); }
};

// Makes 40 worlds of 12 objects and, over 15 frames each, applies one drawn change per frame, then
// compares the order of field writes with a fresh walk of the scenes.
TEST_F(AnimationPhaseTest, AnimatorsRunInSceneOrderThroughHierarchyChanges) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("world " + std::to_string(seed));
        RestartWorld();
        // Types are registered again, and the clip and controller built anew, because the world
        // that the fixture prepared has just been replaced.
        RegisterAnimationTypes();
        TypeRegistry::Register<Recorder>();
        Ref<AnimationClip> clip = MakeClip("record", 1.0f, true);
        clip->SetCurve("#Recorder.value", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 1.0f));
        const Ref<AnimatorController> recording =
            ControllerBuilder().Clip(clip).Layer("Base").State("Record", "record").Build();
        uint32_t draw = seed;
        const auto pick = [&](int32_t count) {
            // Unsigned arithmetic wraps, so a seed gives the same sequence on every run and a
            // failure can be repeated from the trace. The low 8 bits are dropped because they
            // repeat quickly in such a generator. `count` must be above zero.
            draw = draw * 1664525u + 1013904223u;
            return static_cast<int32_t>((draw >> 8) % static_cast<uint32_t>(count));
        };
        const Scene first = SceneList::Create("First");
        const Scene second = SceneList::Create("Second");
        SceneList::set_activeScene(first);
        std::vector<Ref<GameObject>> objects;
        int32_t made = 0;
        const auto make = [&] {
            const Ref<GameObject> object = GameObject::Create("O" + std::to_string(made++));
            object->AddComponent<Recorder>();
            // The loop includes zero, so a draw of 0 to 2 adds one to three animators. Case 3
            // below relies on there being at least one.
            for (int32_t n = pick(3); n >= 0; --n) {
                object->AddComponent<Animator>()->set_runtimeAnimatorController(recording);
            }
            // About two in three objects get a parent. The new object is not in the list yet, so
            // it cannot be picked as its own parent.
            if (!objects.empty() && pick(3) != 0) {
                object->get_transform()->SetParent(
                    objects[static_cast<size_t>(pick(static_cast<int32_t>(objects.size())))]
                        ->get_transform());
            }
            objects.push_back(object);
        };
        for (int32_t i = 0; i < 12; ++i) {
            make();
        }
        for (int32_t frame = 0; frame < 15; ++frame) {
            const Ref<GameObject> object =
                objects[static_cast<size_t>(pick(static_cast<int32_t>(objects.size())))];
            const Ref<Transform> transform = object->get_transform();
            switch (pick(8)) {
                case 0: {
                    const Ref<Transform> parent =
                        objects[static_cast<size_t>(pick(static_cast<int32_t>(objects.size())))]
                            ->get_transform();
                    // Refuses a parent that lies below the object, which would close a loop. One
                    // draw in four uses an empty parent and makes the object a root.
                    if (!parent->IsChildOf(transform)) {
                        transform->SetParent(pick(4) == 0 ? Ref<Transform>() : parent);
                    }
                    break;
                }
                case 1:
                    transform->SetSiblingIndex(pick(4));
                    break;
                case 2:
                    object->SetActive(!object->get_activeSelf());
                    break;
                case 3: {
                    // Only the first animator is toggled, so an object with several can have some
                    // running and some not.
                    const Ref<Animator> animator = object->GetComponent<Animator>();
                    animator->set_enabled(!animator->get_enabled());
                    break;
                }
                case 4:
                    if (objects.size() > 3) {
                        Object::DestroyImmediate(object);
                        // Destroying an object takes its children with it, so every reference that
                        // now tests empty is dropped, not just the one picked.
                        std::erase_if(objects, [](const Ref<GameObject>& o) { return !o; });
                    }
                    break;
                case 5:
                    make();
                    break;
                case 6:
                    if (!transform->get_parent()) {
                        // Only roots can change scene. One in `first` goes to `second`; one
                        // anywhere else, including the persistent scene, goes to `first`.
                        SceneList::MoveRootToScene(object, object->get_scene() == first ? second : first);
                    }
                    break;
                default:
                    if (!transform->get_parent() && pick(2) == 0) {
                        Object::DontDestroyOnLoad(object);
                    }
                    break;
            }
            // What a walk of the scenes finds, in order: the live animators' objects.
            Lines expected;
            std::vector<Scene> scenes = SceneList::get_loadedScenes();
            // The persistent scene is appended last, which makes its place after the loaded scenes
            // part of the order under test.
            scenes.push_back(SceneList::get_dontDestroyOnLoadScene());
            for (const Scene& scene : scenes) {
                for (const Ref<GameObject>& root : scene.GetRootGameObjects()) {
                    for (const Ref<Animator>& animator : root->GetComponentsInChildren<Animator>(false)) {
                        // Passing false leaves out inactive objects but not disabled components,
                        // hence this check. A name is added once per running animator, so repeats
                        // are expected.
                        if (animator->get_isActiveAndEnabled()) {
                            expected.push_back(animator->get_name());
                        }
                    }
                }
            }
            // Discards lines caused by the change itself, leaving only the frame's own writes.
            testkit::CallJournal::Take();
            world().RunFrame(0.02, 0);
            ASSERT_EQ(testkit::CallJournal::Take(), expected) << "frame " << frame;
        }
    }
}

}  // namespace
}  // namespace engine
