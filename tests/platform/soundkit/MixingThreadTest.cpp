// The middleware and engine sources driven on the main thread while SDL's device thread mixes (the
// thread-sanitizer job runs this), on SDL's dummy driver.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/AssetDatabase.h"
#include "platform/soundkit/RuntimeManager.h"
#include "tests/platform/soundkit/SoundkitKit.h"
#include "tests/support/ScopedEnvironment.h"

namespace soundkit {
namespace {

// Keeps issuing instance and source calls from the main thread while the device thread mixes, then
// switches to the virtual output and checks that no instance is left over. The loop is paced by
// the mixer's frame count, so calls and mixing really overlap.
class MixingThreadTest : public testkit::SoundkitTest {};

TEST_F(MixingThreadTest, CallsDuringMixingLeaveConsistentStates) {
    // Has to be in place before the device output is opened on the next line.
    engine::test::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(engine::AudioSystem::UseDeviceOutput());
    const testkit::ObjectTree tree = world().LoadScene("audio", "Speaker");
    const engine::Ref<engine::AudioSource> source = tree.Add<engine::AudioSource>("Speaker");
    source->set_clip(engine::AssetDatabase::Load<engine::AudioClip>("audio/clips.json", "beat"));

    EventInstance music = Started("music/level");
    const int64_t start = engine::AudioSystem::get_mixer().get_frameCount();
    // Runs until 8192 more frames are mixed. The cap of 20000 rounds ends the test if the device
    // stalls.
    for (int32_t frame = 0; frame < 20000 && engine::AudioSystem::get_mixer().get_frameCount() < start + 8192;
         ++frame) {
        EventInstance hit = Started("sfx/hit");
        hit.setVolume(0.5f);
        hit.release();
        EventInstance snapshot = Started("snap/pause");
        music.setParameterValue("Intensity", static_cast<float>(frame % 100));
        // The cycles of 7, 2 and 3 rounds give combinations that repeat after 42 rounds.
        music.setPaused(frame % 7 == 0);
        snapshot.stop(frame % 2 == 0 ? StopMode::AllowFadeOut : StopMode::Immediate);
        snapshot.release();
        source->Play();
        source->set_pitch(frame % 3 == 0 ? 2.0f : 1.0f);
        world().RunFrame(0.002);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(engine::AudioSystem::get_mixer().get_frameCount(), start + 8192);
    music.stop(StopMode::Immediate);
    music.release();
    engine::AudioSystem::UseVirtualOutput();
    // Six seconds of virtual frames let remaining one-shots and fades run out and free themselves.
    world().RunFrames(60, 0.1);
    EXPECT_EQ(RuntimeManager::get_liveInstanceCount(), 0);
}

}  // namespace
}  // namespace soundkit
