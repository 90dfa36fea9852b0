// The audio system's back ends: SDL2's device (on its dummy driver, which runs the callback thread like a
// real one), a device that does not open, and the phase hooking into a new player.
#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/AudioSource.h"
#include "tests/engine/audio/AudioKit.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

// Runs the audio system against SDL's dummy device, a driver that cannot open, and two players in
// a row. The static AudioSystem holds the back end and the mixer, so the device test picks its
// output before adding sources and returns to the null output at its end. The tests drive sources
// through the world's frames and judge the result by the mixer's frame count, the last peak or the
// source's playing state.
class AudioSystemTest : public testkit::WorldTest {};

TEST_F(AudioSystemTest, TheDeviceBackEndMixesOnSdlsCallbackThreadWhileSourcesChange) {
    test::ScopedEnvironment driver("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(AudioSystem::UseDeviceOutput()) << "SDL's dummy audio driver did not open";
    EXPECT_EQ(AudioSystem::get_backend(), AudioBackend::Device);
    EXPECT_EQ(AudioSystem::get_virtualOutput(), nullptr);
    const testkit::ObjectTree tree = world().LoadScene("audio", "Speaker");
    const Ref<AudioSource> source = tree.Add<AudioSource>("Speaker");
    source->set_clip(testkit::FlatClip("long", 1.0));
    source->set_loop(true);
    // The mixer's count is compared with this starting value, so frames mixed earlier do not
    // matter.
    const int64_t start = AudioSystem::get_mixer().get_frameCount();
    // Frames and calls go on until the device has mixed a while (bounded, not timed).
    for (int32_t frame = 0; frame < 20000 && AudioSystem::get_mixer().get_frameCount() < start + 4096;
         ++frame) {
        // These calls run on the test thread while the device mixes, so changes to play state,
        // volume and position overlap with mixing. A pause on frames 0, 3, 6 and so on is undone
        // by the next pass's Play.
        source->Play();
        source->set_volume(frame % 2 == 0 ? 0.5f : 1.0f);
        source->set_time(0.25f);
        if (frame % 3 == 0) {
            source->Pause();
        }
        world().RunFrame(0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(AudioSystem::get_mixer().get_frameCount(), start + 4096);
    AudioSystem::UseNullOutput();
    EXPECT_EQ(AudioSystem::get_backend(), AudioBackend::Null);
}

TEST_F(AudioSystemTest, ADeviceThatDoesNotOpenWarnsAndLeavesTheVirtualOutput) {
    test::ScopedEnvironment driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(AudioSystem::UseDeviceOutput());
    EXPECT_EQ(AudioSystem::get_backend(), AudioBackend::Virtual);
    EXPECT_NE(AudioSystem::get_virtualOutput(), nullptr);
    // Exactly one warning is expected, so a repeated report fails as well as a missing one.
    EXPECT_EQ(world().get_log().Count(LogType::Warning, "AudioSystem::UseDeviceOutput: no audio device"), 1);
}

TEST_F(AudioSystemTest, PlayingHooksTheAudioPhaseIntoEachNewPlayer) {
    const testkit::ObjectTree tree = world().LoadScene("audio", "Speaker");
    const Ref<AudioSource> source = tree.Add<AudioSource>("Speaker");
    source->set_clip(testkit::FlatClip("short", 0.1));
    source->Play();
    world().RunFrame(0.1);
    EXPECT_FALSE(source->get_isPlaying());
    // The second source can only advance if the audio phase is hooked in again after this restart.
    // Its 0.1 s clip is half played after the first 0.05 s frame and finished after the second.
    RestartWorld();
    const testkit::ObjectTree again = world().LoadScene("audio", "Speaker");
    const Ref<AudioSource> second = again.Add<AudioSource>("Speaker");
    second->set_clip(testkit::FlatClip("short", 0.1));
    second->Play();
    world().RunFrame(0.05);
    EXPECT_EQ(testkit::LastPeak(), 0.5);
    world().RunFrame(0.05);
    EXPECT_FALSE(second->get_isPlaying());
}

}  // namespace
}  // namespace engine
