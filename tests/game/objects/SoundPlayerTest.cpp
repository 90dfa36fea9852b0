// The clip player: its pool of sources, one-off clips with their callback, loops by handle on two
// channels with their fades, timed loops, and the volume pushes.
#include "game/objects/SoundPlayer.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/base/Path.h"
#include "engine/system/Application.h"
#include "engine/system/PersistentDataFolder.h"
#include "game/data/CipherSettings.h"
#include "game/data/SaveManager.h"
#include "tests/support/CoreScene.h"
#include "tests/support/TempFolder.h"

namespace game {
namespace {

using engine::Ref;

// Plays one short silent clip through the sound player and watches the audio sources on its object
// while frames are run by hand. SetUp sets the save folder, the asset path and the cipher settings
// before the scene with its save manager is loaded, and the two volumes after everything has
// started. One-off clips are followed by their source's enabled flag and their callback, loops by
// their handle in sfxLoops or musicLoops. Callbacks, fades and timed stops need Frames to move
// time on.
class SoundPlayerTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::PersistentDataFolder::set_path(folder.get_Path());
        engine::Application::set_streamingAssetsPath(engine::Path::Combine(CONTENT_DIR, "streaming"));
        CipherSettings::set_Current(CipherSettings::Load(CipherSettings::PathIn(CONTENT_DIR)));
        scene = testkit::LoadCoreScene(world(), "Sound", "", [this](const testkit::ObjectTree& t) {
            player = t.Add<SoundPlayer>("Sound");
            t.Add<SaveManager>("Managers")->levelSteps = {100};
        });
        world().RunFrame(0.02, 0);  // starts everything
        // Two different volumes below 1 let a check tell effects from music, and both from a
        // source at full volume.
        SaveManager::Instance->sfxVolume = 0.5f;
        SaveManager::Instance->musicVolume = 0.25f;
        engine::AudioClipData data;
        data.frames = 4800;  // 0.1 s
        data.samples.assign(4800, 0.0f);
        clip = engine::AudioClip::Create("tick", std::move(data));
    }

    void Frames(int32_t count) {
        for (int32_t i = 0; i < count; ++i) {
            world().RunFrame(0.02, 1);
        }
    }

    // A finished source stays on the object, disabled, so the number of components does not fall
    // and only the enabled ones count as busy.
    int32_t BusySources() const {
        int32_t busy = 0;
        for (const Ref<engine::AudioSource>& source : player->GetComponents<engine::AudioSource>()) {
            busy += source->get_enabled() ? 1 : 0;
        }
        return busy;
    }

    engine::test::TempFolder folder;
    testkit::CoreScene scene;
    Ref<SoundPlayer> player;
    Ref<engine::AudioClip> clip;
};

TEST_F(SoundPlayerTest, AOneOffClipFreesItsSourceThenCallsBack) {
    int32_t done = 0;
    player->PlayClip(
        clip, [&done] { ++done; }, 0.0f);
    // The first clip is still playing, so this one needs a second source. Its empty callback must
    // be accepted when it ends.
    player->PlayClip(clip, {}, 0.0f);
    ASSERT_EQ(player->GetComponents<engine::AudioSource>().size(), 2u);
    EXPECT_EQ(BusySources(), 2);
    EXPECT_FLOAT_EQ(player->GetComponents<engine::AudioSource>()[0]->get_volume(), 0.5f);
    // The clip lasts 0.1 s, which is five frames of 0.02 s, so seven frames leave two to spare for
    // its end to be noticed.
    Frames(7);
    EXPECT_EQ(BusySources(), 0);
    EXPECT_EQ(done, 1);
    // A free source is used again, at full volume before the clip's own.
    const Ref<engine::AudioSource> reused = player->GetFreeSource();
    EXPECT_EQ(reused, player->GetComponents<engine::AudioSource>()[0]);
    // The last clip left this source at 0.5, so a reading of 1 shows that the volume is reset when
    // the source is handed out.
    EXPECT_FLOAT_EQ(reused->get_volume(), 1.0f);
    EXPECT_FALSE(reused->get_loop());
    EXPECT_EQ(player->GetComponents<engine::AudioSource>().size(), 2u);
}

TEST_F(SoundPlayerTest, LoopsShareOneCounterAndKeepTheirChannelsVolume) {
    // The last argument picks the channel: 0 lists the loop in sfxLoops, 1 in musicLoops. With one
    // counter for both, a handle is unique across the two maps and StopLoop needs no channel.
    const int32_t effects = player->PlayLoop(clip, false, 0);
    const int32_t music = player->PlayLoop(clip, false, 1);
    EXPECT_EQ(effects, 1);
    EXPECT_EQ(music, 2);
    EXPECT_FLOAT_EQ(player->sfxLoops.at(effects)->get_volume(), 0.5f);
    EXPECT_FLOAT_EQ(player->musicLoops.at(music)->get_volume(), 0.25f);
    EXPECT_TRUE(player->sfxLoops.at(effects)->get_loop());
    player->StopLoop(99, false, 0.0f);  // unknown: nothing
    player->StopLoop(effects, false, 0.0f);
    EXPECT_FALSE(player->sfxLoops.contains(effects));
    EXPECT_EQ(BusySources(), 1);
    // Handle 1 has been stopped, yet the next loop gets 3, so a stale handle cannot stop a newer
    // loop.
    EXPECT_EQ(player->PlayLoop(clip, false, 0), 3) << "handles are never reused";
}

TEST_F(SoundPlayerTest, AFadeOutKeepsTheHandleUntilItEnds) {
    const int32_t handle = player->PlayLoop(clip, true, 1);
    EXPECT_FLOAT_EQ(player->musicLoops.at(handle)->get_volume(), 0.0f);
    // Sixty frames are 1.2 s, enough for the fade-in to end. It ends at the music volume of 0.25,
    // not at 1.
    Frames(60);
    EXPECT_FLOAT_EQ(player->musicLoops.at(handle)->get_volume(), 0.25f);
    // A fade of 0.2 s takes ten frames. After five the loop is quieter but still listed, and after
    // fifteen the handle is gone and the source is free.
    player->StopLoop(handle, true, 0.2f);
    Frames(5);
    // Fatal on purpose, because at() on the next line throws when the handle is missing.
    ASSERT_TRUE(player->musicLoops.contains(handle));
    EXPECT_LT(player->musicLoops.at(handle)->get_volume(), 0.25f);
    Frames(10);
    EXPECT_FALSE(player->musicLoops.contains(handle));
    EXPECT_EQ(BusySources(), 0);
}

TEST_F(SoundPlayerTest, ATimedLoopStopsItself) {
    // The 0.3 s are fifteen frames, so the loop is still listed after ten and gone after twenty.
    // The clip has to repeat to last that long.
    const int32_t handle = player->PlayLoopFor(clip, false, 0.3f);
    Frames(10);
    EXPECT_TRUE(player->sfxLoops.contains(handle));
    Frames(10);
    EXPECT_FALSE(player->sfxLoops.contains(handle));
}

}  // namespace
}  // namespace game
