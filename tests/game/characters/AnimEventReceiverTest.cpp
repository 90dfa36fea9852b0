// The animation event receiver: argument checks, facing-relative effects, spawned children and units,
// the chance draw, camera shakes, sounds on the null back end, messages and self-despawning.
#include "game/characters/AnimEventReceiver.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/math/Quaternion.h"
#include "engine/object/TypeRegistry.h"
#include "game/characters/Vitals.h"
#include "game/core/CommonUtils.h"
#include "game/core/GameObjectPool.h"
#include "game/core/SpawnRegistry.h"
#include "tests/game/characters/AnimEventScene.h"

namespace game::test {
namespace {

using engine::Ref;

/// Notes the event message's texts.
class EventListener : public engine::MonoBehaviour {
    ENGINE_TYPE(EventListener, engine::MonoBehaviour, "Test.EventListener")

public:
    std::vector<std::string> heard;
    // Puts the object's name first, so a row shows which object heard the text as well as what it
    // was.
    void OnEvent(const std::string& text) { heard.push_back(get_gameObject()->get_name() + " " + text); }
    // The message is looked up by name at run time, so without this entry `OnEvent` would not be
    // reached.
    static void Reflect(engine::Reflector<EventListener>& v) {
        v.method(AnimEventReceiver::kEventMessage, &EventListener::OnEvent);
    }
};

// The negative start value stands for "not called", since no text in these tests asks for a
// negative duration or magnitude.
float lastVibrationDuration = -1.0f;
float lastVibrationMagnitude = -1.0f;

// Installed as a plain function pointer, which cannot carry state; that is why the values land in
// namespace variables.
void RecordVibration(float duration, float magnitude) {
    lastVibrationDuration = duration;
    lastVibrationMagnitude = magnitude;
}

class AnimEventReceiverTest : public AnimEventTest {};

TEST_F(AnimEventReceiverTest, SpawnEffectTextsThatDoNothing) {
    const char* texts[] = {
        "spark,1,0.5,0",         // four parts
        "spark,1,0.5,0,true,1",  // six parts
        "smoke,1,0.5,0,true",    // no such effect
        "spark,1,x,0,true",      // a number that does not parse
        "spark,1,0.5,0,yes",     // a flag that does not parse
        "spark,1,0;5,0,true",    // not the invariant decimal point
        "",
    };
    for (const char* text : texts) {
        Send(heroEvents, "SpawnEffect", text);
        EXPECT_TRUE(Spawned(prefabs[0]).empty()) << text;
    }
    // The bad texts are passed over silently: not one of them may leave a row in the log.
    EXPECT_EQ(TakeLog(), Rows{});
}

TEST_F(AnimEventReceiverTest, SpawnEffectMirrorsOnlyForALeftFacingCharacter) {
    struct Case {
        const char* name;
        bool onHero;
        bool faceLeft;
        const char* flip;
        float x;
        float yaw;
    };
    // The offsets are 0.5 and 0.25. The hero stands at x 1, so a mirrored effect lands at 1 - 0.5
    // = 0.5 and a plain one at 1 + 0.5 = 1.5. The crate at x -3 gives -3 + 0.5 = -2.5.
    const Case cases[] = {
        {"left-facing, flip", true, true, "TRUE", 0.5f, 180.0f},
        {"left-facing, no flip", true, true, "false", 1.5f, 0.0f},
        {"right-facing, flip", true, false, "true", 1.5f, 0.0f},
        {"no character, flip", false, true, "true", -2.5f, 0.0f},
    };
    for (const Case& c : cases) {
        // `ApplyFacing` takes true for right, hence the negation. The last case turns the hero
        // left too, to show that his facing has no effect on the crate's spawn.
        hero->ApplyFacing(!c.faceLeft);
        Send(c.onHero ? heroEvents : crateEvents, "SpawnEffect", std::string("spark,0.5,0.5,0.25,") + c.flip);
        const auto spawned = Spawned(prefabs[0]);
        ASSERT_EQ(spawned.size(), 1u) << c.name;
        const Ref<engine::Transform> effect = spawned[0]->get_transform();
        // The height is the sender's plus 0.25 (2 or 1 before it), and the depth is the sender's
        // own.
        const float y = c.onHero ? 2.25f : 1.25f;
        const float z = c.onHero ? 0.0f : 0.5f;
        EXPECT_EQ(effect->get_position(), engine::Vector3(c.x, y, z)) << c.name;
        EXPECT_NEAR(effect->get_eulerAngles().y, c.yaw, 1e-3f) << c.name;
        // Takes the effect away by hand, since no time passes in this loop; otherwise the next
        // case would count two.
        GameObjectPool::Instance->Despawn(spawned[0]);
    }
}

TEST_F(AnimEventReceiverTest, AnEffectDespawnsAfterItsLifetime) {
    Send(heroEvents, "SpawnEffect", "spark,0.1,0,0,false");
    ASSERT_EQ(Spawned(prefabs[0]).size(), 1u);
    // A tick is 0.02 s, so four make 0.08 s and the effect of 0.1 s is still there. Two more make
    // 0.12 s, which avoids testing the exact boundary tick.
    Tick(4);
    EXPECT_EQ(Spawned(prefabs[0]).size(), 1u);
    Tick(2);
    EXPECT_TRUE(Spawned(prefabs[0]).empty());
}

TEST_F(AnimEventReceiverTest, SpawnEffectOnChildSitsOnTheChildOrDoesNothing) {
    Send(heroEvents, "SpawnEffectOnChild", "spark,1,Nope");
    Send(heroEvents, "SpawnEffectOnChild", "spark,1");
    // Shows that the two bad texts added nothing and that the body starts without children, so the
    // one child counted below comes from the third text.
    EXPECT_EQ(scene.tree["HeroBody"]->get_transform()->get_childCount(), 0);
    Send(heroEvents, "SpawnEffectOnChild", "spark,1,HeroBody");
    const Ref<engine::Transform> body = scene.tree["HeroBody"]->get_transform();
    ASSERT_EQ(body->get_childCount(), 1);
    EXPECT_EQ(body->GetChild(0)->get_localPosition(), engine::Vector3());
    EXPECT_EQ(body->GetChild(0)->get_position(), body->get_position());
}

TEST_F(AnimEventReceiverTest, ProjectilesAndObjectsAreChildrenOfTheSpawner) {
    hero->ApplyFacing(false);
    // The hero faces left at (1, 2, 0), so the offset (1, 0.5) gives x 1 - 1 = 0 and y 2 + 0.5 =
    // 2.5. The velocity (6, 2) is stored as written: its x keeps its sign although the body faces
    // left.
    Send(heroEvents, "SpawnProjectileEvent", "bolt,1,0.5,true,6,2");
    const auto bolts = Spawned(prefabs[1]);
    ASSERT_EQ(bolts.size(), 1u);
    const Ref<BallisticBody> body = bolts[0]->GetComponent<BallisticBody>();
    EXPECT_EQ(bolts[0]->get_transform()->get_position(), engine::Vector3(0.0f, 2.5f, 0.0f));
    EXPECT_TRUE(body->get_FacingLeft());
    EXPECT_NEAR(bolts[0]->get_transform()->get_eulerAngles().y, 180.0f, 1e-3f);
    EXPECT_EQ(body->Velocity, engine::Vector2(6.0f, 2.0f));
    // 7 and "wave" are what the fixture writes into the hero's own tag. The spawned object takes
    // both over, and the hero's player tag as well.
    const Ref<SpawnTag> tag = bolts[0]->GetComponent<SpawnTag>();
    EXPECT_EQ(tag->ownerId, 7);
    EXPECT_EQ(tag->group, "wave");
    EXPECT_EQ(bolts[0]->get_tag(), SharedNames::kPlayerTag);

    // Without the offset the numbers are a world position; a plain object never mirrors.
    const Ref<BallisticBody> placed =
        crateEvents->SpawnProjectile(prefabs[1], false, true, 4.0f, 3.0f, 1.0f, 0.0f);
    EXPECT_EQ(placed->get_transform()->get_position(), engine::Vector3(4.0f, 3.0f, 0.5f));
    EXPECT_FALSE(placed->get_FacingLeft());
    // The fixture adds no SpawnTag to the crate, so there is no owner or group to hand on.
    EXPECT_EQ(placed->GetComponent<SpawnTag>()->ownerId, 0);
    EXPECT_EQ(placed->GetComponent<SpawnTag>()->group, "");

    // Still facing left, so the barrel's offset of 2 gives x 1 - 2 = -1.
    Send(heroEvents, "SpawnObject", "barrel,2,0,true");
    const auto barrels = Spawned(prefabs[3]);
    ASSERT_EQ(barrels.size(), 1u);
    EXPECT_EQ(barrels[0]->get_transform()->get_position(), engine::Vector3(-1.0f, 2.0f, 0.0f));
    EXPECT_EQ(barrels[0]->GetComponent<SpawnTag>()->ownerId, 7);
}

TEST_F(AnimEventReceiverTest, SpawnObjectDrawsOnlyInItsChanceForm) {
    Send(heroEvents, "SpawnObject", "barrel,0,0,false");
    // A text without a chance must leave the random sequence alone, so the number of draws is
    // checked as well as the barrels.
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 0);
    EXPECT_EQ(Spawned(prefabs[3]).size(), 1u);
    // Chance 1 spawns on every draw: one barrel from above and these twenty make the 21 expected
    // below.
    for (int32_t i = 1; i <= 20; ++i) {
        Send(heroEvents, "SpawnObject", "barrel,0,0,false,1");
        EXPECT_EQ(FixedMath::get_randomRangeCalls(), i);
    }
    EXPECT_EQ(Spawned(prefabs[3]).size(), 21u);
    // Chance 0 needs a draw of exactly 0, which this seed never gives in twenty draws.
    for (int32_t i = 0; i < 20; ++i) {
        Send(heroEvents, "SpawnObject", "barrel,0,0,false,0");
    }
    // Twenty draws from the first loop and twenty from the second: a failed chance uses up a draw
    // all the same.
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 40);
    EXPECT_EQ(Spawned(prefabs[3]).size(), 21u);
    // A text that does not parse draws nothing.
    Send(heroEvents, "SpawnObject", "barrel,0,0,false,often");
    EXPECT_EQ(FixedMath::get_randomRangeCalls(), 40);
}

TEST_F(AnimEventReceiverTest, UnitsLandBeyondTheVisibleRangeAtItsLimits) {
    float left = 0.0f;
    float right = 0.0f;
    rig->GetVisibleRangeX(left, right, true, false, 0.0f);
    // `left` was set to 0 beforehand, so a range call that wrote nothing would be caught here.
    ASSERT_LT(left, 0.0f);
    // First number 0 picks the left limit and 1 the right one, each with 2 units added outwards.
    // The heights count from the hero's 2: 2 + 1.5 = 3.5 and 2 - 0.5 = 1.5. The third text names a
    // prefab without a Character and the fourth is one part short, so neither adds a grunt.
    Send(heroEvents, "SpawnUnit", "grunt,0,1.5,false");
    Send(heroEvents, "SpawnUnit", "grunt,1,-0.5,true");
    Send(heroEvents, "SpawnUnit", "notAUnit,0,0,true");
    Send(heroEvents, "SpawnUnit", "grunt,0,0");
    std::vector<Ref<Character>> grunts;
    // The checks below use indexes, so they rely on the registry listing the grunts in the order
    // they were spawned.
    for (const Ref<SpawnTag>& tag : scene.registry->FindAllByName("grunt")) {
        grunts.push_back(tag->GetComponent<Character>());
    }
    ASSERT_EQ(grunts.size(), 2u);
    EXPECT_FLOAT_EQ(grunts[0]->get_transform()->get_position().x, left - 2.0f);
    EXPECT_FLOAT_EQ(grunts[0]->get_transform()->get_position().y, 3.5f);  // no ground under it
    EXPECT_TRUE(grunts[0]->facingLeft);
    EXPECT_FLOAT_EQ(grunts[1]->get_transform()->get_position().x, right + 2.0f);
    EXPECT_FLOAT_EQ(grunts[1]->get_transform()->get_position().y, 1.5f);
    EXPECT_FALSE(grunts[1]->facingLeft);
    EXPECT_EQ(grunts[0]->GetComponent<SpawnTag>()->group, "wave");
}

TEST_F(AnimEventReceiverTest, AGroundBoundUnitStandsOnTheGroundBelow) {
    // The box is centred at -4.5 and 1 high, so its top lies at -4.5 + 0.5 = -4, the height
    // expected below. Its width of 200 puts floor under the spawn point.
    testkit::AddGroundBox(scene.tree, "Floor", {0.0f, -4.5f}, {200.0f, 1.0f});
    Send(heroEvents, "SpawnUnit", "grunt,0.5,0,true");
    const auto grunts = scene.registry->FindAllByName("grunt");
    ASSERT_EQ(grunts.size(), 1u);
    EXPECT_FLOAT_EQ(grunts[0]->get_transform()->get_position().y, -4.0f);
}

TEST_F(AnimEventReceiverTest, ShakeCameraShakesAndVibratesAtTenTimesTheMagnitude) {
    // The hook is static and outlives the test, so the old one is kept and put back as soon as the
    // last event is sent.
    auto* const saved = AnimEventReceiver::VibrationHook;
    AnimEventReceiver::VibrationHook = &RecordVibration;
    Send(crateEvents, "ShakeCamera", "0.1,oops");
    EXPECT_FALSE(shake->shaking);
    // Still the start value: a text that fails to parse must neither shake nor reach the hook.
    EXPECT_EQ(lastVibrationMagnitude, -1.0f);
    Send(crateEvents, "ShakeCamera", "0.1,0.25");
    AnimEventReceiver::VibrationHook = saved;
    EXPECT_TRUE(shake->shaking);
    EXPECT_FLOAT_EQ(shake->shakeMagnitude, 0.25f);
    EXPECT_FLOAT_EQ(lastVibrationDuration, 0.1f);
    EXPECT_FLOAT_EQ(lastVibrationMagnitude, 2.5f);
}

TEST_F(AnimEventReceiverTest, SetCameraTriggerReachesTheCamerasAnimator) {
    const Ref<engine::Animator> camera = scene.tree["Camera"]->GetComponent<engine::Animator>();
    Send(crateEvents, "SetCameraTrigger", Vitals::kPlayerHurtTrigger);
    // Evaluates the animator with no time passing, so the trigger's transition is taken before the
    // state is read.
    camera->Update(0.0f);
    EXPECT_TRUE(camera->GetCurrentAnimatorStateInfo(0).IsName("Hurt"));
}

TEST_F(AnimEventReceiverTest, SoundsOnTheNullBackEnd) {
    struct Case {
        const char* name;
        const char* text;
        Rows calls;
    };
    // "boom" is both a clip and an event path, and the clip wins; "swing" is only a path. A third
    // part of true chooses the delayed form, which needs five parts and plays clips only. The
    // one-shot's (1, 2, 0) is the hero's position.
    const Case cases[] = {
        {"a clip plays on a pooled source",
         "boom,0,false",
         {"AudioSource.Play 'boom' on 'Sound' volume 1 pitch 1"}},
        {"a clip after its delay",
         "boom,0.5,false",
         {"AudioSource.PlayDelayed 0.5 'boom' on 'Sound' volume 1 pitch 1"}},
        {"a path alone plays a one-shot here",
         "swing,0,false",
         {"RuntimeManager.CreateInstance 'sfx/swing'", "EventInstance.set3DAttributes 'sfx/swing' (1, 2, 0)",
          "EventInstance.setVolume 'sfx/swing' 1", "EventInstance.start 'sfx/swing'",
          "EventInstance.release 'sfx/swing'"}},
        {"the delayed form plays paths not at all", "swing,0,true,1,false", {}},
        {"the delayed form wants five parts", "boom,0,true,1", {}},
        {"an unknown name", "thud,0,false", {}},
        {"too short", "boom,0", {}},
    };
    for (const Case& c : cases) {
        Send(heroEvents, "PlaySound", c.text);
        // Taking the calls also empties the list, so each case is compared with its own calls
        // only.
        EXPECT_EQ(engine::AudioSystem::TakeCalls(), c.calls) << c.name;
    }
}

TEST_F(AnimEventReceiverTest, TheDelayedSoundWaitsItsSecondPartAndLoopsForItsFourth) {
    Send(heroEvents, "PlaySound", "boom,0.1,true,0.2,false");
    EXPECT_EQ(engine::AudioSystem::TakeCalls(), Rows{});
    // Six ticks are 0.12 s, past the delay of 0.1 s, and the source now plays as a loop. The
    // eleven ticks further down are 0.22 s, past its 0.2 s.
    Tick(6);  // past the delay of 0.1 s
    EXPECT_EQ(sounds->sfxLoops.size(), 1u);
    EXPECT_EQ(engine::AudioSystem::TakeCalls(),
              Rows{"AudioSource.Play 'boom' on 'Sound' volume 1 pitch 1 loop"});
    Tick(11);  // past the loop's 0.2 s
    EXPECT_TRUE(sounds->sfxLoops.empty());
}

TEST_F(AnimEventReceiverTest, MessagesReachTheObjectTreeAndTheLevel) {
    // Registers the test's own type first, so that its reflected method is known when the messages
    // are sent.
    engine::TypeRegistry::Register<EventListener>();
    const Ref<EventListener> onBody = scene.tree["HeroBody"]->AddComponent<EventListener>();
    const Ref<EventListener> onRoot = scene.root->get_gameObject()->AddComponent<EventListener>();
    Send(heroEvents, "BroadcastToSelf", "go");
    Send(crateEvents, "BroadcastToLevel", "all");
    // One row each also shows where the messages stop: "go" does not climb from the hero to the
    // root, and "all" does not come down to HeroBody.
    EXPECT_EQ(onBody->heard, Rows{"HeroBody go"});
    EXPECT_EQ(onRoot->heard, Rows{"GameRoot all"});
}

TEST_F(AnimEventReceiverTest, DespawnWhenAnimationEndsWaitsForTheFirstFullCycle) {
    Send(heroEvents, "SpawnUnit", "grunt,0.5,0,true");
    const Ref<SpawnTag> grunt = scene.registry->FindAllByName("grunt").at(0);
    // The text stays empty because this event takes none. Any component of the grunt will do as
    // the target, since the event goes to its game object.
    Send(grunt, "DespawnWhenAnimationEnds");
    // 40 ticks are 0.8 s, short of the clip's one second; the 15 that follow bring it to 1.1 s.
    Tick(40);  // the idle clip lasts one second
    EXPECT_TRUE(grunt->get_gameObject()->get_activeSelf());
    Tick(15);
    EXPECT_FALSE(grunt->get_gameObject()->get_activeSelf());
    // A despawned unit must also leave the registry, or lookups by name would still find it.
    EXPECT_FALSE(scene.registry->Contains(grunt));
}

}  // namespace
}  // namespace game::test
