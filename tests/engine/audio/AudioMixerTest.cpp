// The mixer: linear resampling, fade-outs, the end of a clip, and voices changed from the main thread
// while another thread mixes.
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "engine/base/Thread.h"

namespace engine {
namespace {

// Drives an AudioMixer directly and compares the exact samples it renders. Clip wraps a list of
// samples as clip data with one frame per sample, and Left renders a block and keeps one side of
// it. Each call of Left also moves the voices on, so the order of renders and voice changes is
// part of what is tested. The last test renders on a second thread while the main thread changes
// voices.
std::shared_ptr<const AudioClipData> Clip(int32_t frequency, std::vector<float> samples) {
    auto data = std::make_shared<AudioClipData>();
    data->frequency = frequency;
    data->frames = static_cast<int32_t>(samples.size());
    data->samples = std::move(samples);
    return data;
}

// The left channel of `frames` rendered frames.
std::vector<float> Left(AudioMixer& mixer, int32_t frames) {
    // Render writes interleaved stereo, two floats per frame, so the left sample of frame i is at
    // index 2 * i.
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    mixer.Render(out.data(), frames);
    std::vector<float> left;
    for (int32_t i = 0; i < frames; ++i) {
        left.push_back(out[static_cast<size_t>(i) * 2]);
    }
    return left;
}

TEST(AudioMixer, AHalfRateClipIsInterpolatedLinearlyAndEndsAfterItsLastFrame) {
    AudioMixer mixer;
    const AudioMixer::VoiceId voice = mixer.Start({Clip(24000, {0.0f, 1.0f})});
    // The clip moves half a frame per output frame, through positions 0, 0.5, 1 and 1.5. The last
    // has no following frame to blend with and holds 1.0; at position 2 the voice is over and
    // silence follows.
    EXPECT_EQ(Left(mixer, 6), (std::vector<float>{0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_TRUE(mixer.GetProgress(voice).ended);
    EXPECT_EQ(mixer.get_frameCount(), 6);
}

TEST(AudioMixer, AFadeOutRampsToSilenceThenEndsTheVoice) {
    AudioMixer mixer;
    AudioMixer::VoiceSettings settings{Clip(48000, std::vector<float>(100, 1.0f))};
    // Looping rules out the end of the clip as the reason the voice ends.
    settings.loop = true;
    const AudioMixer::VoiceId voice = mixer.Start(settings);
    Left(mixer, 2);
    mixer.FadeOut(voice, 4);
    mixer.FadeOut(voice, 40);  // a fade under way keeps its length
    EXPECT_EQ(Left(mixer, 6), (std::vector<float>{1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.0f}));
    EXPECT_TRUE(mixer.GetProgress(voice).ended);
}

TEST(AudioMixer, ALoopMovedToItsEndGoesOnFromItsStart) {
    AudioMixer mixer;
    AudioMixer::VoiceSettings settings{Clip(48000, {0.25f, 0.5f, 0.75f})};
    settings.loop = true;
    const AudioMixer::VoiceId seeked = mixer.Start(settings);
    mixer.Seek(seeked, 1e9);
    EXPECT_EQ(Left(mixer, 4), (std::vector<float>{0.25f, 0.5f, 0.75f, 0.25f}));
    // Without this the first voice would go on sounding and add to the samples compared below.
    mixer.Remove(seeked);
    // Position 3.0 is exactly the end of the three-frame clip, so a loop started there has to
    // begin at its first sample.
    mixer.Start(settings, 0, 3.0);
    EXPECT_EQ(Left(mixer, 2), (std::vector<float>{0.25f, 0.5f}));
}

TEST(AudioMixer, PausedVoicesHoldAndTheOutputIsClamped) {
    AudioMixer mixer;
    AudioMixer::VoiceSettings loud{Clip(48000, std::vector<float>(10, 0.9f))};
    const AudioMixer::VoiceId a = mixer.Start(loud, 2);
    mixer.Start(loud);
    // Voice `a` starts two frames late, so the third frame is the first with both: 0.9 + 0.9 =
    // 1.8, clamped to 1.0.
    EXPECT_EQ(Left(mixer, 3), (std::vector<float>{0.9f, 0.9f, 1.0f}));
    mixer.SetPaused(a, true);
    const double held = mixer.GetProgress(a).position;
    EXPECT_EQ(Left(mixer, 2), (std::vector<float>{0.9f, 0.9f}));
    EXPECT_EQ(mixer.GetProgress(a).position, held);
    // A negative gain counts as zero instead of inverting the signal. The unpaused voice has used
    // 5 of its 10 frames, so the silence is not the end of its clip.
    mixer.set_masterGain(-3.0f);
    EXPECT_EQ(Left(mixer, 1), (std::vector<float>{0.0f}));
}

TEST(AudioMixer, VoicesChangedWhileAnotherThreadMixes) {
    AudioMixer mixer;
    std::atomic<bool> done{false};
    std::atomic<int64_t> passes{0};
    Thread mixing = Thread::Start("mixer", [&] {
        std::vector<float> out(512);
        while (!done.load()) {
            mixer.Render(out.data(), 256);
            passes.fetch_add(1);
        }
    });
    const std::shared_ptr<const AudioClipData> data = Clip(22050, std::vector<float>(2000, 0.25f));
    std::vector<AudioMixer::VoiceId> voices;
    for (int32_t round = 0; round < 2000; ++round) {
        AudioMixer::VoiceSettings settings{data};
        settings.loop = round % 2 == 0;
        voices.push_back(mixer.Start(settings, round % 5));
        // Picks an older voice, which may already be gone: round 7 removes voice 4, and rounds 8
        // and 9 still change it. Calls with such an id have to be harmless.
        const AudioMixer::VoiceId voice = voices[static_cast<size_t>(round) / 2];
        mixer.Configure(voice, 0.5f, 1.5f, false, round % 3 == 0);
        mixer.Seek(voice, 10.0);
        mixer.FadeOut(voice, 100);
        (void)mixer.GetProgress(voice);
        if (round % 4 == 3) {
            mixer.Remove(voices[static_cast<size_t>(round) - 3]);
        }
    }
    // Let the mixer see the last changes before stopping (bounded: it renders without waiting).
    const int64_t seen = passes.load();
    // Two more passes are needed because the first may have been under way when `seen` was read.
    for (int32_t spin = 0; spin < 1000000 && passes.load() < seen + 2; ++spin) {
        Thread::Sleep(0);
    }
    done.store(true);
    // Joining first settles both counters, so the frame count can be compared exactly with 256
    // frames per pass.
    mixing.Join();
    mixer.Clear();
    EXPECT_EQ(mixer.get_voiceCount(), 0);
    EXPECT_EQ(mixer.get_frameCount(), passes.load() * 256);
}

}  // namespace
}  // namespace engine
