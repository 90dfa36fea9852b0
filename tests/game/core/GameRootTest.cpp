// The game root's start-up (wide screen, social service, a missing watcher), pause and the frame pump.
#include "game/core/GameRoot.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

#include "engine/object/TypeRegistry.h"
#include "engine/system/Application.h"
#include "engine/system/Screen.h"
#include "game/analytics/TallyvoxBridge.h"
#include "game/core/GameObjectPool.h"
#include "game/core/MainThreadDispatcher.h"
#include "game/core/ResolutionWatcher.h"
#include "game/core/SlowMotionController.h"
#include "game/input/PlayerSlotManager.h"
#include "game/online/GameCenterService.h"
#include "game/online/NetSessionManager.h"
#include "tests/support/CoreScene.h"

namespace game {
namespace {

using engine::Ref;

// Counts the resolution message.
class ScreenListener : public engine::MonoBehaviour {
    ENGINE_TYPE(ScreenListener, engine::MonoBehaviour, "Test.ScreenListener")

public:
    int32_t changes = 0;
    void OnResolutionChanged() { ++changes; }
    // The watcher's message finds its receiver through this published name, so the string, not the
    // C++ method name, is what ties the counter to the message.
    static void Reflect(engine::Reflector<ScreenListener>& v) {
        v.method("OnResolutionChanged", &ScreenListener::OnResolutionChanged);
    }
};

class GameRootTest : public testkit::WorldTest {
protected:
    // The populate callback edits the object tree before the root starts up. The tests below rely
    // on that order when they set variant or remove the watcher, since both changes show in what
    // start-up does.
    testkit::CoreScene Load(std::function<void(const testkit::ObjectTree&)> populate = {}) {
        return testkit::LoadCoreScene(world(), "Other(-Asleep)", "", populate);
    }
};

TEST_F(GameRootTest, WideScreenNeedsAPhoneWiderThanTwoToOne) {
    struct Case {
        int32_t width;
        int32_t height;
        engine::RuntimePlatform platform;
        bool wide;
    };
    // 2436 / 1125 is about 2.17 and passes the two-to-one limit, while 1334 / 750 is about 1.78
    // and does not. The third case repeats the first size on a desktop, so only the platform can
    // make it false.
    for (const Case& c : {Case{2436, 1125, engine::RuntimePlatform::PhonePlayer, true},
                          Case{1334, 750, engine::RuntimePlatform::PhonePlayer, false},
                          Case{2436, 1125, engine::RuntimePlatform::DesktopPlayer, false}}) {
        // Each case needs a fresh world because the flag is set while the root starts. Screen size
        // and platform therefore have to be in place before Load.
        RestartWorld();
        engine::Screen::SetDrawingArea(c.width, c.height, false);
        engine::Application::set_platform(c.platform);
        EXPECT_EQ(Load().root->wideScreen, c.wide) << c.width << " x " << c.height;
    }
}

TEST_F(GameRootTest, StartUpMakesTheServicesSeedsAndStartsAnalyticsOnce) {
    const testkit::CoreScene scene = Load();
    EXPECT_EQ(GameRoot::Instance, scene.root);
    EXPECT_NE(GameObjectPool::Instance, nullptr);
    EXPECT_EQ(NetSessionManager::Instance, scene.root->netSession.get());
    EXPECT_EQ(NetSessionManager::Instance->frameLimit, -1);
    EXPECT_EQ(SocialService::Instance, scene.root->social.get());
    EXPECT_EQ(dynamic_cast<GameCenterService*>(scene.root->social.get()), nullptr);
    EXPECT_TRUE(scene.root->slowMotion);
    EXPECT_EQ(engine::Application::get_targetFrameRate(), 60);
    EXPECT_TRUE(TallyvoxBridge::get_started());
    EXPECT_EQ(scene.root->fixedGravity, -9800);
    float min = 0.0f;
    float max = 0.0f;
    // The range is unbounded on both sides. The lower end is lowest(), because min() of a float is
    // the smallest positive normal value, not the most negative one.
    scene.root->GetRange(min, max);
    EXPECT_EQ(min, std::numeric_limits<float>::lowest());
    EXPECT_EQ(max, std::numeric_limits<float>::max());
}

TEST_F(GameRootTest, VariantTwoSelectsTheGameCenterService) {
    // Besides 2, the list holds two smaller values and one well above it, so a test such as
    // variant >= 2 would fail on 7.
    for (int32_t variant : {0, 1, 2, 7}) {
        RestartWorld();
        const testkit::CoreScene scene = Load([variant](const testkit::ObjectTree& t) {
            t["GameRoot"]->GetComponent<GameRoot>()->variant = variant;
        });
        // The cast gives null for any other kind of service, so one comparison covers both the
        // matching and the non-matching variants.
        EXPECT_EQ(dynamic_cast<GameCenterService*>(scene.root->social.get()) != nullptr, variant == 2)
            << variant;
    }
}

TEST_F(GameRootTest, WithoutAResolutionWatcherStartUpStopsAfterThePlayerTable) {
    const testkit::CoreScene scene = Load([](const testkit::ObjectTree& t) {
        // The watcher is removed at once, not at the end of a frame, so it is already gone when
        // the root looks for it.
        engine::Object::DestroyImmediate(t["GameRoot"]->GetComponent<ResolutionWatcher>());
    });
    // The error ends up in the log and does not leave Load, which is why the test can go on to
    // inspect the half-started root.
    EXPECT_EQ(world().get_log().Expect(engine::LogType::Exception, "GameRoot::Awake: NullReferenceError"), 1);
    EXPECT_EQ(GameRoot::Instance, scene.root);  // steps before the watcher took effect
    EXPECT_NE(GameObjectPool::Instance, nullptr);
    EXPECT_NE(NetSessionManager::Instance, nullptr);
    EXPECT_TRUE(scene.root->slowMotion);
    EXPECT_EQ(engine::Application::get_targetFrameRate(), 60);
}

TEST_F(GameRootTest, PausePauseResumeLeavesOneInputBlock) {
    const testkit::CoreScene scene = Load();
    scene.root->worldReady = true;
    scene.root->Pause();
    scene.root->Pause();
    // Pause does not check whether the game is already paused: each call adds one block, so two
    // calls give 2. The single Resume below takes one away and leaves 1, although the paused flag
    // and the time factor are fully restored.
    EXPECT_EQ(scene.slots->get_InputBlock(), 2);
    EXPECT_EQ(scene.root->slowMotion->get_CurrentFactor(), 0.0f);
    scene.root->Resume();
    EXPECT_EQ(scene.slots->get_InputBlock(), 1);
    EXPECT_FALSE(scene.root->paused);
    EXPECT_EQ(scene.root->slowMotion->get_CurrentFactor(), 1.0f);
}

TEST_F(GameRootTest, PauseDuringAnOnlineSessionOnlySetsTheFlag) {
    const testkit::CoreScene scene = Load();
    scene.root->worldReady = true;
    scene.root->inNetSession = true;
    scene.root->Pause();
    EXPECT_TRUE(scene.root->paused);
    // With a session running, Pause takes no input block and leaves the time factor at 1, so play
    // goes on behind the flag.
    EXPECT_EQ(scene.slots->get_InputBlock(), 0);
    EXPECT_EQ(scene.root->slowMotion->get_CurrentFactor(), 1.0f);
    scene.root->Resume();
    EXPECT_FALSE(scene.root->paused);
}

TEST_F(GameRootTest, UpdatePumpsTheDispatcher) {
    Load();
    bool completed = false;
    MainThreadDispatcher::RunAsync([] {}, [&completed](bool) { completed = true; });
    // The work runs on another thread, so the frame must wait until its completion is queued;
    // otherwise the pump could find nothing to run. The loop is bounded, so a lost job fails the
    // test and does not hang it.
    for (int i = 0; i < 2'000'000 && MainThreadDispatcher::get_PendingCount() == 0; ++i) {
        std::this_thread::yield();
    }
    world().RunFrame(0.02, 0);
    EXPECT_TRUE(completed);
}

TEST_F(GameRootTest, AResolutionChangeReachesTheActiveComponentsOfEveryLoadedScene) {
    // The type has to be registered before populate adds it to the scene objects.
    engine::TypeRegistry::Register<ScreenListener>();
    const testkit::CoreScene scene = Load([](const testkit::ObjectTree& t) {
        t.Add<ScreenListener>("Other");
        t.Add<ScreenListener>("Asleep");
    });
    scene.root->GetComponent<ResolutionWatcher>()->NotifyNow();
    EXPECT_EQ(scene.tree["Other"]->GetComponent<ScreenListener>()->changes, 1);
    // Asleep carries the same listener as Other, so its count of 0 shows that an inactive object
    // is passed over.
    EXPECT_EQ(scene.tree["Asleep"]->GetComponent<ScreenListener>()->changes, 0);
}

}  // namespace
}  // namespace game
