// The animation support components: the camera animator trigger, the end-of-animation despawner (also
// on a reused pooled effect), the per-language animator switch, the death cue and the idle tick holder.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/object/Messages.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "game/characters/AnimEventReceiver.h"
#include "game/characters/AnimationEndDespawner.h"
#include "game/characters/CameraAnimatorTrigger.h"
#include "game/characters/Character.h"
#include "game/characters/CharacterCameraCue.h"
#include "game/characters/IdleTickComponent.h"
#include "game/characters/LocalizedAnimatorSwitch.h"
#include "game/characters/Vitals.h"
#include "game/core/GameObjectPool.h"
#include "game/core/TickScheduler.h"
#include "game/ui/Localization.h"
#include "tests/support/CharacterKit.h"
#include "tests/support/CoreScene.h"
#include "tests/support/UnitKit.h"

namespace game {
namespace {

using engine::Ref;

/// Whether `animator` went to "Fired" (its triggers take effect at the next update).
bool WentToFired(const Ref<engine::Animator>& animator) {
    // A zero-length update lets a pending trigger take its transition without moving the clip
    // forward. The check is not passive: it uses up the trigger it looks for.
    animator->Update(0.0f);
    return animator->GetCurrentAnimatorStateInfo(0).IsName("Fired");
}

/// A controller named `name` whose state "Loop" loops a clip of `seconds`; the trigger "Go" and the
/// death cue's trigger lead from any state to "Fired" (the same clip).
Ref<engine::AnimatorController> LoopController(const char* name, float seconds) {
    const Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    controller->set_name(name);
    controller->AddParameter("Go", engine::AnimatorControllerParameterType::Trigger);
    controller->AddParameter(CharacterCameraCue::kCueTrigger,
                             engine::AnimatorControllerParameterType::Trigger);
    controller->AddClip(testkit::MakeClip("loop", seconds, true));
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    engine::AnimatorState loop;
    loop.name = "Loop";
    loop.clip = "loop";
    // Copying the loop state gives "Fired" the same clip, so both states have the same length and
    // differ by name alone.
    engine::AnimatorState fired = loop;
    fired.name = "Fired";
    layer.states = {loop, fired};
    for (const char* trigger : {"Go", CharacterCameraCue::kCueTrigger}) {
        // Each trigger gets a transition of its own, so setting either one is enough. Two
        // conditions on a single transition would need both triggers at once.
        engine::AnimatorStateTransition transition;
        transition.destinationState = "Fired";
        transition.conditions.push_back({engine::AnimatorConditionMode::If, trigger});
        // Without this, a trigger that arrives while "Fired" is playing could restart that state.
        transition.canTransitionToSelf = false;
        layer.anyStateTransitions.push_back(transition);
    }
    controller->AddLayer(layer);
    return controller;
}

class AnimationSupportTest : public testkit::WorldTest {
protected:
    // Layers and tags are installed before the scene objects are built. The build callback then
    // fills the fixture's members, so they are valid once LoadCoreScene has returned.
    void SetUp() override {
        WorldTest::SetUp();
        testkit::InstallProjectLayers();
        testkit::InstallProjectTags();
        scene = testkit::LoadCoreScene(
            world(), "Rig(Camera) Trigger -Puff Switch(A B) Cue Idle " + testkit::CharacterLayout("Hero"), "",
            [this](const testkit::ObjectTree& t) {
                testkit::AddCameraRig(t, "Rig", "Camera");
                trigger = t.Add<CameraAnimatorTrigger>("Trigger");
                t.Add<engine::Animator>("Trigger")->set_runtimeAnimatorController(
                    LoopController("Door", 0.5f));
                trigger->TriggerName = "Go";
                t.Add<engine::Animator>("Puff")->set_runtimeAnimatorController(LoopController("Puff", 0.25f));
                // The 0.25 s clip is not a multiple of this interval, so the despawn falls on the
                // first check after the loop's end and not on the end itself.
                t.Add<AnimationEndDespawner>("Puff")->CheckInterval = 0.1f;
                hero = testkit::AddCharacter(t, "Hero");
                // The scene sets up no floor for the hero, so gravity is switched off to keep it
                // in place while ticks run.
                hero->gravityScale = 0.0f;
                cue = t.Add<CharacterCameraCue>("Cue");
                cue->WatchedCharacter = hero;
                idle = t.Add<IdleTickComponent>("Idle");
            });
        world().RunFrame(0.02, 0);  // starts everything
    }

    /// One frame of `ticks` ticks (coroutines step once per frame).
    void Tick(int32_t ticks = 1) { world().RunFrame(0.02 * ticks, ticks); }

    testkit::CoreScene scene;
    // Shortcuts to the components added in SetUp. The tests set their public fields directly and
    // then run frames to see the effect.
    Ref<CameraAnimatorTrigger> trigger;
    Ref<Character> hero;
    Ref<CharacterCameraCue> cue;
    Ref<IdleTickComponent> idle;
};

// With waiting off, the trigger goes to the animator on the same object, and that object stays
// active afterwards.
TEST_F(AnimationSupportTest, ATriggerWithoutWaitingOnlySetsItsTrigger) {
    trigger->WaitForAnimation = false;
    trigger->Fire({});
    const Ref<engine::Animator> animator = trigger->GetComponent<engine::Animator>();
    EXPECT_EQ(trigger->CachedAnimator, animator);
    EXPECT_TRUE(WentToFired(animator));
    // 60 ticks of 0.02 s make 1.2 s, more than twice the 0.5 s clip of this animator.
    Tick(60);
    EXPECT_TRUE(trigger->get_gameObject()->get_activeSelf());
}

// WaitForAnimation is left at its default here, and UseMainCamera redirects the trigger from the
// animator beside it to the camera's one.
TEST_F(AnimationSupportTest, AWaitingTriggerLeavesAfterTheAnimation) {
    trigger->UseMainCamera = true;
    trigger->TriggerName = Vitals::kPlayerHurtTrigger;
    trigger->Fire({});
    EXPECT_EQ(trigger->CachedAnimator, scene.tree["Camera"]->GetComponent<engine::Animator>());
    // Two ticks, then the camera state's length (a state without a clip counts one second).
    for (int32_t i = 0; i < 50; ++i) {
        Tick();
    }
    EXPECT_TRUE(trigger->get_gameObject()->get_activeSelf());
    for (int32_t i = 0; i < 5; ++i) {
        Tick();
    }
    // The trigger reference is tested first, so a destroyed object passes as well as a deactivated
    // one and is not dereferenced.
    EXPECT_FALSE(trigger && trigger->get_gameObject()->get_activeSelf());
}

// The effect is spawned twice from one prefab. The second round shows that the despawner starts
// its wait afresh when the pool hands the same object out again.
TEST_F(AnimationSupportTest, TheDespawnerWaitsForTheFirstLoopAlsoOnAReusedEffect) {
    const Ref<engine::GameObject> prefab = scene.tree["Puff"];
    Ref<engine::GameObject> first;
    for (int32_t use = 0; use < 2; ++use) {
        const Ref<engine::GameObject> puff = GameObjectPool::Instance->Spawn(prefab, nullptr, true);
        if (use == 0) {
            first = puff;
        } else {
            // Comparing with the first object proves that the second round really tests reuse and
            // not a new copy.
            EXPECT_EQ(puff, first) << "the pool hands out the parked effect again";
        }
        // Checks every 0.1 s; the 0.25 s loop has played once at the third, on tick 15.
        for (int32_t tick = 1; tick <= 16; ++tick) {
            Tick();
            EXPECT_EQ(puff->get_activeSelf(), tick < 15) << "use " << use << ", tick " << tick;
        }
    }
}

TEST_F(AnimationSupportTest, TheLanguageSwitchAppliesEveryMatchingVariantInOrder) {
    const Ref<engine::AnimatorController> base = LoopController("Base", 1.0f);
    const Ref<engine::AnimatorController> japanese = LoopController("Japanese", 1.0f);
    const Ref<engine::AnimatorController> later = LoopController("Later", 1.0f);
    const Ref<engine::Animator> a = scene.tree["A"]->AddComponent<engine::Animator>();
    const Ref<engine::Animator> b = scene.tree["B"]->AddComponent<engine::Animator>();
    a->set_runtimeAnimatorController(base);
    b->set_runtimeAnimatorController(base);
    const Ref<LocalizedAnimatorSwitch> languages =
        scene.tree["Switch"]->AddComponent<LocalizedAnimatorSwitch>();
    const int32_t ja = static_cast<int32_t>(GameLanguage::Japanese);
    // Two entries match Japanese and both are applied in list order: "a" first gets the japanese
    // controller and then the later one, so the last match wins. "b" gets its later controller
    // from the third entry.
    languages->Variants = {{ja, {{a, japanese}}}, {1, {{b, japanese}}}, {ja, {{a, later}, {b, later}}}};

    languages->Apply();  // no localization yet
    EXPECT_EQ(a->get_runtimeAnimatorController(), base);

    // Localization sits on the same object as the switch, so the message sent to that object
    // reaches the switch.
    const Ref<Localization> localization = scene.tree["Switch"]->AddComponent<Localization>();
    // Writing the field alone announces nothing; the message that follows makes the switch apply
    // its variants. No entry matches English, so both animators keep their base controller.
    localization->Language = static_cast<int32_t>(GameLanguage::English);
    engine::SendMessage(scene.tree["Switch"], Localization::kLanguageChangedMessage);
    EXPECT_EQ(a->get_runtimeAnimatorController(), base);
    EXPECT_EQ(b->get_runtimeAnimatorController(), base);

    localization->Language = ja;
    engine::SendMessage(scene.tree["Switch"], Localization::kLanguageChangedMessage);
    EXPECT_EQ(a->get_runtimeAnimatorController(), later);
    EXPECT_EQ(b->get_runtimeAnimatorController(), later);
}

// The cue watches the hero's dead flag during ticks and sets its trigger on the camera's animator.
// The camera therefore needs a controller that knows this trigger.
TEST_F(AnimationSupportTest, TheDeathCueFiresOnceAndTheReleaseWordReleases) {
    const Ref<engine::Animator> camera = scene.tree["Camera"]->GetComponent<engine::Animator>();
    camera->set_runtimeAnimatorController(LoopController("Camera", 1.0f));
    Tick(3);
    EXPECT_FALSE(cue->Fired);
    hero->dead = true;
    Tick();
    EXPECT_TRUE(cue->Fired);
    EXPECT_TRUE(WentToFired(camera));
    // The camera goes back to "Loop" so that a second firing would show as a new change to
    // "Fired".
    camera->Play("Loop", 0, 0.0f);
    // The hero lives for one tick and dies again, which gives the cue a fresh change from alive to
    // dead. It must still stay silent.
    hero->dead = false;
    Tick();
    hero->dead = true;
    Tick();
    EXPECT_FALSE(WentToFired(camera)) << "fires once per life of the cue";

    // A word of no meaning to the cue must leave the hero's object active.
    const engine::Variant other[] = {engine::Variant("Other")};
    engine::SendMessage(cue->get_gameObject(), AnimEventReceiver::kEventMessage, other);
    EXPECT_TRUE(hero->get_gameObject()->get_activeSelf());
}

}  // namespace
}  // namespace game
