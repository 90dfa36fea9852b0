// The middleware sound player's loops by handle, the music's pause and resume, and its fades, on the
// fixture bank (a looping "music/level", a one-shot "sfx/hit", a looping "sfx/engine").
#include "game/objects/FmodSoundPlayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioTypes.h"
#include "engine/scene/AssetDatabase.h"
#include "game/core/SceneInstance.h"
#include "game/data/JsonObject.h"
#include "game/data/SaveManager.h"
#include "platform/soundkit/RuntimeManager.h"
#include "platform/soundkit/SoundkitTypes.h"
#include "tests/support/ObjectBuilders.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

using engine::Ref;

constexpr float kMusic = 0.8f;
constexpr float kSfx = 1.0f;

float VolumeOf(const soundkit::EventInstance& instance) {
    float volume = -1.0f;
    instance.getVolume(volume);
    return volume;
}

bool IsPaused(const soundkit::EventInstance& instance) {
    bool paused = false;
    instance.getPaused(paused);
    return paused;
}

// The player on a live object with the default volumes (music 0.8, effects 1), 20 ms fixed steps.
class FmodSoundPlayerLoopsTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterAudioTypes();
        soundkit::RegisterSoundkitTypes();
        engine::AssetDatabase::set_contentRoot(FIXTURES_DIR "/audio");
        soundkit::RuntimeManager::LoadBank("audio/banks/test.bank.json");
        const testkit::ObjectTree tree = testkit::BuildTree("Sound -Saves");
        save = tree.Add<SaveManager>("Saves");
        PublishInstance(SaveManager::Instance, save.Get(), "game.SaveManager");
        save->document = std::make_shared<JsonObject>();
        fmod = tree.Add<FmodSoundPlayer>("Sound");
        world().RunFrame(0.02, 0);
    }
    void Steps(int32_t count) { world().RunFrame(0.02 * count, count); }
    /// Starts the music at its full volume.
    void StartMusic() {
        fmod->music = soundkit::RuntimeManager::CreateInstance("music/level");
        fmod->music->start();
        fmod->music->setVolume(kMusic);
    }

    Ref<SaveManager> save;
    Ref<FmodSoundPlayer> fmod;
};

TEST_F(FmodSoundPlayerLoopsTest, HandlesCountAcrossChannelsAndAOneShotStartsNoLoop) {
    EXPECT_EQ(fmod->PlayLoop("sfx/engine", false, 0), 1);
    EXPECT_EQ(fmod->PlayLoop("sfx/hit", false, 1), 0);
    EXPECT_EQ(fmod->PlayLoop("music/level", false, 1), 2);
    ASSERT_TRUE(fmod->sfxLoops.contains(1));
    ASSERT_TRUE(fmod->musicLoops.contains(2));
    EXPECT_EQ(VolumeOf(fmod->sfxLoops[1]), kSfx);
    EXPECT_EQ(VolumeOf(fmod->musicLoops[2]), kMusic);

    // A faded-in loop starts silent and reaches its volume after 1 s of fixed steps.
    const int32_t faded = fmod->PlayLoop("music/level", true, 1);
    EXPECT_EQ(faded, 3);
    EXPECT_EQ(VolumeOf(fmod->musicLoops[faded]), 0.0f);
    Steps(51);
    EXPECT_EQ(VolumeOf(fmod->musicLoops[faded]), kMusic);
}

TEST_F(FmodSoundPlayerLoopsTest, AFadedStopKeepsTheHandleListedUntilTheFadeEnds) {
    const int32_t now = fmod->PlayLoop("sfx/engine", false, 0);
    const int32_t faded = fmod->PlayLoop("music/level", false, 1);
    const soundkit::EventInstance fadedLoop = fmod->musicLoops[faded];
    fmod->StopLoop(now, false, 1.0f);
    EXPECT_FALSE(fmod->sfxLoops.contains(now));
    fmod->StopLoop(faded, true, 2.0f);
    Steps(60);
    EXPECT_TRUE(fmod->musicLoops.contains(faded));
    EXPECT_LT(VolumeOf(fadedLoop), kMusic);
    Steps(41);
    EXPECT_FALSE(fmod->musicLoops.contains(faded));
    // Unknown and stale handles do nothing.
    fmod->StopLoop(0, false, 1.0f);
    fmod->StopLoop(faded, false, 1.0f);
    fmod->StopLoop(-1, true, 1.0f);
}

TEST_F(FmodSoundPlayerLoopsTest, PausingRunsItsCallbackAfterTheFadeJustBeforeThePause) {
    int32_t called = 0;
    fmod->PauseMusic([&] { ++called; });
    Steps(60);
    EXPECT_EQ(called, 0) << "no music: nothing runs";

    StartMusic();
    bool pausedInCallback = true;
    fmod->PauseMusic([&] {
        ++called;
        pausedInCallback = IsPaused(*fmod->music);
    });
    Steps(40);
    EXPECT_EQ(called, 0);
    // Resuming during the fade changes nothing: the music still pauses.
    fmod->ResumeMusic(0.5f);
    Steps(11);
    EXPECT_EQ(called, 1);
    EXPECT_FALSE(pausedInCallback);
    EXPECT_TRUE(IsPaused(*fmod->music));
    EXPECT_EQ(VolumeOf(*fmod->music), 0.0f);

    // Paused music runs the callback at once.
    fmod->PauseMusic([&] { ++called; });
    EXPECT_EQ(called, 2);

    fmod->ResumeMusic(0.5f);
    EXPECT_FALSE(IsPaused(*fmod->music));
    Steps(26);
    EXPECT_EQ(VolumeOf(*fmod->music), kMusic);
}

}  // namespace
}  // namespace game
