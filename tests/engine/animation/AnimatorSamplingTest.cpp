// Animator sampling: sprite frames, transforms of children, activity and enabled flags (seen by the
// next physics query), reflected fields, skipped bindings, and blending within and across layers.
#include "engine/animation/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/PhysicsTypes.h"
#include "tests/engine/animation/AnimationKit.h"

namespace engine {
namespace {

using testkit::Blend;
using testkit::ControllerBuilder;
using testkit::MakeClip;
using testkit::Roller;
using testkit::TestSprite;
using testkit::To;
using testkit::When;

// Builds a curve from (time, value) pairs for the clips below. Where a test gives several keys it
// also passes true as SetCurve's third argument, and then expects each value to hold until the
// next key instead of being blended towards it.
AnimationCurve Steps(std::vector<std::pair<float, float>> keys) {
    AnimationCurve curve;
    for (const auto& [time, value] : keys) {
        curve.AddKey(Keyframe(time, value));
    }
    return curve;
}

// A single key gives the same value at any time, so in the blending tests the result depends on
// the weights alone.
AnimationCurve Flat(float value) {
    return Steps({{0.0f, value}});
}

// Every test puts curves or frames on clips, advances an animator by known steps and reads back
// the fields of real components. Rig() sets up the usual pair of objects, and SampledAt() adds a
// single update. Bindings are looked up at the first update, so a test may still add objects
// between Rig() and that update.
class AnimatorSamplingTest : public testkit::AnimatorTest {
protected:
    void SetUp() override {
        // The base fixture is set up first; the physics types are added for the tests that use
        // BoxCollider2D.
        AnimatorTest::SetUp();
        RegisterPhysicsTypes();
    }

    /// "Hero" (with a Roller) and its child "Body" (with a Roller), animated by one state playing `clip`.
    Ref<Animator> Rig(const Ref<AnimationClip>& clip) {
        // The state finds its clip by name, so it is given the name of the clip just registered.
        Ref<Animator> animator = MakeAnimator(
            ControllerBuilder().Clip(clip).Layer("Base").State("Play", clip->get_name()).Build());
        animator->get_gameObject()->AddComponent<Roller>();
        // Made after the animator but before its first update, in time for the bindings. A further
        // call to Rig() points body at the new child.
        body = GameObject::Create("Body");
        body->get_transform()->SetParent(animator->get_transform());
        body->AddComponent<Roller>();
        return animator;
    }
    /// Samples `clip` at `time` on a fresh rig.
    Ref<Animator> SampledAt(const Ref<AnimationClip>& clip, float time) {
        Ref<Animator> animator = Rig(clip);
        // One step from time 0, so the clip is sampled exactly at the given time.
        animator->Update(time);
        return animator;
    }

    Ref<GameObject> body;
};

TEST_F(AnimatorSamplingTest, SpriteFramesSwitchAtTheirKeyTimes) {
    std::vector<Ref<Object>> sprites;
    for (const char* name : {"atk_0", "atk_1", "atk_2"}) {
        Ref<TestSprite> sprite = NewObject<TestSprite>();
        sprite->set_name(name);
        sprites.push_back(sprite);
    }
    Ref<AnimationClip> clip = MakeClip("attack", 0.4f);
    // The frames are given out of order on purpose: 0.1, 0.0, 0.3. They have to be sorted by time
    // for the cases to hold.
    clip->SetFrames("Body#Roller.sprite", {{0.1f, sprites[1]}, {0.0f, sprites[0]}, {0.3f, sprites[2]}});
    // A frame counts from its key time on, the key time included: 0.299 still shows atk_1 and 0.3
    // shows atk_2. At 0.9 the clip of 0.4 s is over and, as it does not loop, stays on its last
    // frame.
    const std::pair<float, const char*> cases[] = {{0.0f, "atk_0"},   {0.05f, "atk_0"}, {0.1f, "atk_1"},
                                                   {0.299f, "atk_1"}, {0.3f, "atk_2"},  {0.9f, "atk_2"}};
    for (const auto& [time, expected] : cases) {
        SampledAt(clip, time);
        EXPECT_EQ(body->GetComponent<Roller>()->sprite->get_name(), expected) << "at " << time;
        // The root is "Hero", so this removes the animator together with the body before the next
        // case builds its own.
        Object::DestroyImmediate(body->get_transform()->get_root()->get_gameObject());
    }
}

TEST_F(AnimatorSamplingTest, AChildsTransformFollowsItsCurves) {
    Ref<AnimationClip> clip = MakeClip("lunge", 0.4f, true);
    clip->SetCurve("Body#Transform.localPosition.x", AnimationCurve::Linear(0.0f, 0.0f, 0.4f, 0.4f));
    clip->SetCurve("Body#Transform.localPosition.y", Steps({{0.0f, 1.0f}, {0.2f, 2.0f}}), true);
    clip->SetCurve("Body#Transform.localScale.x", Flat(-1.0f));
    clip->SetCurve("Body#Transform.localEulerAngles.z", AnimationCurve::Linear(0.0f, 0.0f, 0.4f, 360.0f));
    Ref<Animator> animator = Rig(clip);
    // These values differ from what the curves give, so x and y show that they were written and z
    // that it was left alone.
    body->get_transform()->set_localPosition(Vector3(5.0f, 5.0f, 7.0f));

    animator->Update(0.1f);
    EXPECT_FLOAT_EQ(body->get_transform()->get_localPosition().x, 0.1f);
    EXPECT_EQ(body->get_transform()->get_localPosition().y, 1.0f);
    EXPECT_EQ(body->get_transform()->get_localPosition().z, 7.0f);  // not animated
    EXPECT_TRUE(body->get_transform()->get_localScale().Equals(Vector3(-1.0f, 1.0f, 1.0f)));
    // 0.1 s is a quarter of the 0.4 s turn through 360 degrees.
    EXPECT_TRUE(body->get_transform()->get_localRotation() == Quaternion::Euler(0.0f, 0.0f, 90.0f));

    animator->Update(0.4f);  // wrapped to 0.1 of the second pass
    EXPECT_FLOAT_EQ(body->get_transform()->get_localPosition().x, 0.1f);
    // The total is 0.65 s, which wraps to 0.25: x follows the line, and y has passed its key at
    // 0.2.
    animator->Update(0.15f);
    EXPECT_FLOAT_EQ(body->get_transform()->get_localPosition().x, 0.25f);
    EXPECT_EQ(body->get_transform()->get_localPosition().y, 2.0f);
}

TEST_F(AnimatorSamplingTest, ActivityAndEnabledFlagsFollowStepKeys) {
    Ref<AnimationClip> clip = MakeClip("flags", 0.4f);
    clip->SetCurve("Body#GameObject.active", Steps({{0.0f, 1.0f}, {0.2f, 0.0f}}), true);
    // Nothing before the # means the animator's own object. The values are flags: 1 is on and 0 is
    // off.
    clip->SetCurve("#Roller.enabled", Steps({{0.0f, 0.0f}, {0.1f, 1.0f}}), true);
    Ref<Animator> animator = Rig(clip);
    Ref<Roller> roller = animator->get_gameObject()->GetComponent<Roller>();

    // The three steps reach 0.05, 0.15 and 0.25 s, one in each stretch between the keys at 0.1 and
    // 0.2.
    animator->Update(0.05f);
    EXPECT_TRUE(body->get_activeSelf());
    EXPECT_FALSE(roller->get_enabled());
    animator->Update(0.1f);
    EXPECT_TRUE(roller->get_enabled());
    animator->Update(0.1f);
    // The animated child is now inactive; the animator sits on the parent, so it is not switched
    // off by its own clip.
    EXPECT_FALSE(body->get_activeSelf());
}

TEST_F(AnimatorSamplingTest, AColliderEnabledKeyCountsForTheNextQuery) {
    Ref<AnimationClip> clip = MakeClip("swing", 0.4f);
    clip->SetCurve("Hitbox#BoxCollider2D.enabled", Steps({{0.0f, 0.0f}, {0.1f, 1.0f}, {0.3f, 0.0f}}), true);
    Ref<Animator> animator = Rig(clip);
    // Added after Rig() but before the first update, so the "Hitbox" path can still be found.
    Ref<GameObject> hitbox = GameObject::Create("Hitbox");
    hitbox->get_transform()->SetParent(animator->get_transform());
    hitbox->AddComponent<BoxCollider2D>();
    // The line crosses the origin, where the hitbox sits. No physics step is run between an update
    // and the query, so a changed flag has to count at once.
    const auto hits = [] {
        return static_cast<bool>(Physics2D::Linecast(Vector2(-2.0f, 0.0f), Vector2(2.0f, 0.0f)));
    };

    // A hit before any sampling shows that the collider is in place and that the miss below comes
    // from the curve.
    EXPECT_TRUE(hits());
    animator->Update(0.05f);
    EXPECT_FALSE(hits());
    animator->Update(0.1f);
    EXPECT_TRUE(hits());
    // The total is now 0.35 s: past the key at 0.3 that turns the collider off, and before the end
    // of the clip.
    animator->Update(0.2f);
    EXPECT_FALSE(hits());
}

TEST_F(AnimatorSamplingTest, ReflectedFieldsAreWrittenAndUnresolvedBindingsSkipped) {
    Ref<AnimationClip> clip = MakeClip("roll", 1.0f);
    clip->SetCurve("#Roller.rollSpeed", AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 4.0f));
    clip->SetCurve("Body#Roller.kicks", Steps({{0.0f, 3.0f}, {0.5f, 2.0f}}), true);
    clip->SetCurve("Body#Roller.rolling", Steps({{0.0f, 1.0f}}), true);
    clip->SetCurve("Body#Roller.tint.a", AnimationCurve::Linear(0.0f, 1.0f, 1.0f, 0.0f));
    // Each name fails in its own way, among them a missing child, an unknown type, a component the
    // object lacks, an unknown field, and fields that one float cannot fill, such as a sprite or a
    // whole colour. None may stop the bindings that do resolve, and the value 9 would stand out if
    // one were written.
    for (const char* skipped : {"Missing#Roller.rollSpeed", "#Unknown.rollSpeed", "#BoxCollider2D.enabled",
                                "#Roller.nothing", "#Roller.sprite", "#Roller.tint", "#Transform.position.x",
                                "#Transform.localPosition.w", "#GameObject.name"}) {
        clip->SetCurve(skipped, Flat(9.0f));
    }
    Ref<Animator> animator = SampledAt(clip, 0.25f);
    const Ref<Roller> own = animator->get_gameObject()->GetComponent<Roller>();
    const Ref<Roller> child = body->GetComponent<Roller>();
    // A quarter of the way from 0 to 4.
    EXPECT_FLOAT_EQ(own->rollSpeed, 1.0f);
    EXPECT_EQ(child->kicks, 3);
    EXPECT_TRUE(child->rolling);
    EXPECT_FLOAT_EQ(child->tint.a, 0.75f);
    // The binding names one channel, so the others keep their value.
    EXPECT_EQ(child->tint.r, 1.0f);
    // Body's curve for the same field must not reach the Roller on Hero.
    EXPECT_EQ(own->kicks, 0);
    EXPECT_TRUE(animator->get_transform()->get_localPosition().Equals(Vector3::zero));
    animator->Update(0.5f);
    EXPECT_EQ(child->kicks, 2);
}

TEST_F(AnimatorSamplingTest, ABlendMixesFloatsByWeightAndTakesDiscreteValuesFromTheNewerState) {
    Ref<AnimationClip> slow = MakeClip("slow", 1.0f, true);
    slow->SetCurve("#Roller.rollSpeed", Flat(0.0f));
    slow->SetCurve("#Roller.kicks", Flat(1.0f), true);
    slow->SetCurve("#Roller.rolling", Flat(1.0f), true);
    Ref<AnimationClip> fast = MakeClip("fast", 1.0f, true);
    // This clip has no curve for rolling, so during the blend that value can come from the older
    // state alone.
    fast->SetCurve("#Roller.rollSpeed", Flat(10.0f));
    fast->SetCurve("#Roller.kicks", Flat(2.0f), true);
    Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                              .Parameter("Go", AnimatorControllerParameterType::Bool)
                                              .Clip(slow)
                                              .Clip(fast)
                                              .Layer("Base")
                                              .State("Slow", "slow")
                                              .Transition(Blend(To("Fast", {When("Go")}), 0.5f))
                                              .State("Fast", "fast")
                                              .Build());
    Ref<Roller> roller = animator->get_gameObject()->AddComponent<Roller>();
    // Enters Slow before "Go" is set, so the blend starts from a state that is already playing.
    animator->Update(0.0f);
    animator->SetBool("Go", true);
    // The transition starts with the newer state at weight 0: the float is still all Slow, but the
    // discrete value switches at once instead of waiting for the halfway point.
    animator->Update(0.0f);
    EXPECT_EQ(roller->rollSpeed, 0.0f);
    EXPECT_EQ(roller->kicks, 2);   // the newer state's
    EXPECT_TRUE(roller->rolling);  // only the older state has it
    animator->Update(0.25f);
    // 0.25 s of the 0.5 s blend is weight 0.5, and halfway from 0 to 10 is 5.
    EXPECT_FLOAT_EQ(roller->rollSpeed, 5.0f);
    animator->Update(0.25f);
    EXPECT_FLOAT_EQ(roller->rollSpeed, 10.0f);
}

TEST_F(AnimatorSamplingTest, HigherLayersOverrideWhatTheyAnimateByWeight) {
    struct Case {
        float weight;
        float rollSpeed;  // base 10, upper 20
        int32_t kicks;    // base 1, upper 2
        float tintA;      // upper only: 0.5
        bool rolling;     // upper only: true
    };
    // Floats mix by weight: 10 * 0.75 + 20 * 0.25 = 12.5. Discrete values do not mix; they stay
    // with the lower layer at 0.25 and switch to the upper at 0.75. No lower layer animates
    // tint.a, so any weight above 0 gives the full 0.5 and not a mix with the field's own 1. At
    // weight 0 nothing of the upper layer is written.
    for (const Case c : {Case{0.0f, 10.0f, 1, 1.0f, false}, Case{0.25f, 12.5f, 1, 0.5f, false},
                         Case{0.75f, 17.5f, 2, 0.5f, true}, Case{1.0f, 20.0f, 2, 0.5f, true}}) {
        SCOPED_TRACE(c.weight);
        Ref<AnimationClip> base = MakeClip("base");
        base->SetCurve("#Roller.rollSpeed", Flat(10.0f));
        base->SetCurve("#Roller.kicks", Flat(1.0f), true);
        Ref<AnimationClip> upper = MakeClip("upper");
        upper->SetCurve("#Roller.rollSpeed", Flat(20.0f));
        upper->SetCurve("#Roller.kicks", Flat(2.0f), true);
        upper->SetCurve("#Roller.tint.a", Flat(0.5f));
        upper->SetCurve("#Roller.rolling", Flat(1.0f), true);
        upper->AddEvent(testkit::Event(0.0f, "Step"));  // events fire at any weight
        Ref<Animator> animator = MakeAnimator(ControllerBuilder()
                                                  .Clip(base)
                                                  .Clip(upper)
                                                  .Layer("Base", 0.0f)  // layer 0 plays at weight 1 anyway
                                                  .State("Idle", "base")
                                                  .Layer("Upper", c.weight)
                                                  .State("Aim", "upper")
                                                  .Build());
        Ref<Roller> roller = animator->get_gameObject()->AddComponent<Roller>();
        // One step is enough to sample both layers and to pass the event at time 0.
        animator->Update(0.1f);
        EXPECT_FLOAT_EQ(roller->rollSpeed, c.rollSpeed);
        EXPECT_EQ(roller->kicks, c.kicks);
        EXPECT_FLOAT_EQ(roller->tint.a, c.tintA);
        EXPECT_EQ(roller->rolling, c.rolling);
        EXPECT_EQ(Journal(), std::vector<std::string>{"Hero.Step"});
        // Removes this case's animator, so that the next weight is tried on untouched fields.
        Object::DestroyImmediate(animator->get_gameObject());
    }
}

}  // namespace
}  // namespace engine
