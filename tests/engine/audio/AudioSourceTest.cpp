// Audio sources on the virtual output, frame by frame: play to the end, pause and resume, stop, delayed
// play, pitch, loop, volume, the sources that may not play, clamping and resampling.
#include "engine/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/VirtualAudioOutput.h"
#include "engine/base/File.h"
#include "engine/object/GameObject.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/audio/AudioKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using testkit::FlatClip;
using testkit::LastPeak;

// Plays clips through AudioSource components in a test world and measures what reaches the audio
// output. Source puts a component on a named object of the scene, and Frames steps the world and
// turns each step into a row with the peak level and a "playing" mark. The level covers the whole
// block of a step while the mark is read after it, so the step in which a clip ends shows a level
// without the mark. One test switches to the null back end and compares recorded calls instead of
// levels.
class AudioSourceTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // "Off" starts inactive, which the tests of inactive objects and of play on awake depend
        // on.
        tree_ = world().LoadScene("audio", "Speaker Other -Off");
    }

    /// A source on object `name` with `clip`, not playing on its own.
    Ref<AudioSource> Source(const char* name, Ref<AudioClip> clip) {
        // A new source plays on awake unless told otherwise, so this is turned off before the clip
        // is set. Sound then starts when a test asks for it.
        Ref<AudioSource> source = tree_.Add<AudioSource>(name);
        source->set_playOnAwake(false);
        source->set_clip(std::move(clip));
        return source;
    }

    /// Runs frames of 0.1 s, returning each frame's peak and whether the source played after it.
    std::vector<std::string> Frames(const Ref<AudioSource>& source, int count, double dt = 0.1) {
        std::vector<std::string> rows;
        for (int i = 0; i < count; ++i) {
            world().RunFrame(dt);
            // std::to_string writes six decimals, so five characters keep three of them, as in
            // "0.500". LastPeak has already rounded to thousandths, so the cut loses nothing.
            rows.push_back(std::to_string(LastPeak()).substr(0, 5) +
                           (source->get_isPlaying() ? " playing" : ""));
        }
        return rows;
    }

    testkit::ObjectTree tree_;
};

TEST_F(AudioSourceTest, PlayingRunsToTheClipsEndThenStops) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("half", 0.5));
    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    // The fifth step renders the last 0.1 s of the 0.5 s clip, so it still has a level although
    // the source has stopped by its end.
    EXPECT_EQ(Frames(source, 6), (std::vector<std::string>{"0.500 playing", "0.500 playing", "0.500 playing",
                                                           "0.500 playing", "0.500", "0.000"}));
    // Reaching the end rewinds the source and also takes its voice out of the mixer.
    EXPECT_EQ(source->get_time(), 0.0f);
    EXPECT_EQ(AudioSystem::get_mixer().get_voiceCount(), 0);
}

TEST_F(AudioSourceTest, PauseHoldsThePositionAndPlayOrUnPauseResumesThere) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("long", 1.0));
    source->Play();
    Frames(source, 3);
    source->Pause();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(Frames(source, 2), (std::vector<std::string>{"0.000", "0.000"}));
    // Three steps of 0.1 s were played, and the two paused ones add nothing.
    EXPECT_FLOAT_EQ(source->get_time(), 0.3f);

    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    Frames(source, 1);
    EXPECT_FLOAT_EQ(source->get_time(), 0.4f);

    source->Pause();
    Frames(source, 1);
    source->UnPause();
    // The clip resumes at 0.4 s of 1.0 s, so six steps are left and the sixth ends it.
    EXPECT_EQ(Frames(source, 6), (std::vector<std::string>{"0.500 playing", "0.500 playing", "0.500 playing",
                                                           "0.500 playing", "0.500 playing", "0.500"}));
}

TEST_F(AudioSourceTest, StopSilencesAndTheNextPlayStartsOver) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("long", 1.0));
    source->Play();
    Frames(source, 2);
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(source->get_time(), 0.0f);
    EXPECT_EQ(Frames(source, 1), (std::vector<std::string>{"0.000"}));
    source->Play();
    Frames(source, 1);
    // A source that went on from where it was stopped would read 0.3 here, not 0.1.
    EXPECT_FLOAT_EQ(source->get_time(), 0.1f);
}

TEST_F(AudioSourceTest, PlayDelayedIsSilentForTheDelayThenPlaysTheWholeClip) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("half", 0.5));
    source->PlayDelayed(0.5f);
    // The source counts as playing during the delay, before there is any sound.
    EXPECT_TRUE(source->get_isPlaying());
    // The 0.5 s delay takes five silent steps and the clip another five. The delay is not taken
    // off the clip, and the eleventh step is silent because the clip is over.
    EXPECT_EQ(Frames(source, 11),
              (std::vector<std::string>{"0.000 playing", "0.000 playing", "0.000 playing", "0.000 playing",
                                        "0.000 playing", "0.500 playing", "0.500 playing", "0.500 playing",
                                        "0.500 playing", "0.500", "0.000"}));
}

TEST_F(AudioSourceTest, PitchTwoPlaysTheClipInHalfTheTime) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("half", 0.5));
    source->set_pitch(2.0f);
    source->Play();
    Frames(source, 2, 0.05);
    // Time is measured in the clip, not in the world: two steps of 0.05 s at pitch 2 cover 0.2 s.
    // The remaining 0.3 s then take three steps.
    EXPECT_FLOAT_EQ(source->get_time(), 0.2f);
    EXPECT_EQ(Frames(source, 4, 0.05),
              (std::vector<std::string>{"0.500 playing", "0.500 playing", "0.500", "0.000"}));
}

TEST_F(AudioSourceTest, ALoopGoesOnPastTheClipsEnd) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("short", 0.3));
    source->set_loop(true);
    source->Play();
    const std::vector<std::string> rows = Frames(source, 10);
    // Ten steps are 1.0 s, three passes of the 0.3 s clip and 0.1 s of a fourth.
    EXPECT_EQ(rows.back(), "0.500 playing");
    EXPECT_LT(source->get_time(), 0.3f);
    // With the loop turned off, the pass under way may still finish. About 0.2 s of it are left,
    // so three steps are enough.
    source->set_loop(false);
    Frames(source, 3);
    EXPECT_FALSE(source->get_isPlaying());
}

TEST_F(AudioSourceTest, VolumeAndTheMasterVolumeScaleTheMeasuredLevel) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("long", 1.0));
    source->set_volume(0.5f);
    source->Play();
    // The clip holds 0.5, so volume 0.5 gives 0.25. Below, volume 0.2 gives 0.1 and a master
    // volume of 0.5 halves that to 0.05, each from the next step on without a new Play.
    EXPECT_EQ(Frames(source, 1), (std::vector<std::string>{"0.250 playing"}));
    source->set_volume(0.2f);
    EXPECT_EQ(Frames(source, 1), (std::vector<std::string>{"0.100 playing"}));
    AudioSystem::set_masterVolume(0.5f);
    EXPECT_EQ(Frames(source, 1), (std::vector<std::string>{"0.050 playing"}));
    source->set_volume(7.0f);
    EXPECT_EQ(source->get_volume(), 1.0f);
}

TEST_F(AudioSourceTest, ADisabledSourceOrInactiveObjectWarnsOnceAndPlaysNothing) {
    const Ref<AudioSource> disabled = Source("Speaker", FlatClip("half", 0.5));
    disabled->set_enabled(false);
    disabled->Play();
    // This second refused call on the same source must not log the warning again.
    disabled->PlayDelayed(0.1f);
    const Ref<AudioSource> inactive = Source("Off", FlatClip("half", 0.5));
    inactive->Play();
    EXPECT_FALSE(disabled->get_isPlaying());
    EXPECT_FALSE(inactive->get_isPlaying());
    EXPECT_EQ(world().get_log().Count(LogType::Warning, "AudioSource::Play: the source on 'Speaker'"), 1);
    EXPECT_EQ(world().get_log().Count(LogType::Warning, "AudioSource::Play: the source on 'Off'"), 1);
    EXPECT_EQ(Frames(disabled, 1), (std::vector<std::string>{"0.000"}));
}

TEST_F(AudioSourceTest, DisablingOrDeactivatingStopsThePlayingSource) {
    const Ref<AudioSource> first = Source("Speaker", FlatClip("long", 1.0));
    const Ref<AudioSource> second = Source("Other", FlatClip("long", 1.0));
    first->Play();
    second->Play();
    // The two sources are stopped in different ways, one by disabling the component and one by
    // deactivating its object.
    first->set_enabled(false);
    second->get_gameObject()->SetActive(false);
    EXPECT_FALSE(first->get_isPlaying());
    EXPECT_FALSE(second->get_isPlaying());
    EXPECT_EQ(Frames(first, 1), (std::vector<std::string>{"0.000"}));
}

TEST_F(AudioSourceTest, PlayOnAwakePlaysWhenTheSourceComesAlive) {
    const Ref<AudioClip> clip = FlatClip("half", 0.5);
    // Source is not used here because it turns play on awake off. The object is still inactive, so
    // the clip can be set before the component comes alive.
    Ref<AudioSource> waking = tree_["Off"]->AddComponent<AudioSource>();
    waking->set_clip(clip);
    tree_["Off"]->SetActive(true);
    EXPECT_TRUE(waking->get_isPlaying());
    const Ref<AudioSource> quiet = Source("Speaker", clip);
    // Enabling the source again is also a moment when play on awake could act, and with it turned
    // off nothing may start.
    quiet->set_enabled(false);
    quiet->set_enabled(true);
    EXPECT_FALSE(quiet->get_isPlaying());
}

TEST_F(AudioSourceTest, TheSumOfLoudSourcesIsClampedAndAStereoClipKeepsItsSides) {
    const Ref<AudioSource> first = Source("Speaker", FlatClip("loud", 1.0, 0.8f));
    const Ref<AudioSource> second = Source("Other", FlatClip("loud", 1.0, 0.8f));
    first->Play();
    second->Play();
    Frames(first, 1);
    // The two clips add up to 1.6, which the output limits to 1.0.
    EXPECT_EQ(LastPeak(), 1.0);
    // Leaves `first` as the one source heard, so the block read below holds just the stereo clip.
    second->Stop();

    AudioClipData data;
    data.channels = 2;
    data.frequency = 24000;
    data.frames = 2400;
    for (int32_t i = 0; i < data.frames; ++i) {
        data.samples.push_back(0.5f);
        data.samples.push_back(-0.25f);
    }
    first->set_clip(AudioClip::Create("stereo", std::move(data)));
    EXPECT_FLOAT_EQ(first->get_clip()->get_length(), 0.1f);
    first->Play();
    world().RunFrame(0.05);
    // The raw block is read because a peak would hide the side and the sign of a sample. It holds
    // 0.05 s at 48000 Hz, that is 2400 frames of two samples, left before right.
    const std::vector<float>& block = testkit::Output().get_lastBlock();
    ASSERT_EQ(block.size(), 4800u);
    EXPECT_EQ(block[0], 0.5f);
    EXPECT_EQ(block[1], -0.25f);
    // The second 0.05 s reach the end of the clip, whose 2400 frames at 24000 Hz last 0.1 s.
    world().RunFrame(0.05);
    EXPECT_TRUE(first->get_isPlaying() == false);
}

TEST_F(AudioSourceTest, DestroyingAPlayingSourceDropsItsVoice) {
    const Ref<AudioSource> source = Source("Speaker", FlatClip("long", 1.0));
    source->Play();
    EXPECT_EQ(AudioSystem::get_mixer().get_voiceCount(), 1);
    Object::DestroyImmediate(source);
    // The voice has to be gone as soon as the source is destroyed, before another step is run.
    EXPECT_EQ(AudioSystem::get_mixer().get_voiceCount(), 0);
    world().RunFrame(0.1);
    EXPECT_EQ(LastPeak(), 0.0);
}

TEST_F(AudioSourceTest, TheNullBackEndRecordsTheCallsAndStillEndsClips) {
    AudioSystem::UseNullOutput();
    const Ref<AudioSource> source = Source("Speaker", FlatClip("half", 0.5));
    source->set_volume(0.5f);
    source->Play();
    source->Pause();
    source->UnPause();
    source->PlayDelayed(0.25f);
    // The 0.25 s delay and the 0.5 s clip end after 0.75 s, so eight steps of 0.1 s are enough.
    world().RunFrames(8, 0.1);
    EXPECT_FALSE(source->get_isPlaying());
    source->Play();
    source->Stop();
    // The list holds the play, pause and stop calls in order. Setting the volume and the clip
    // running out by itself leave no entry.
    EXPECT_EQ(AudioSystem::TakeCalls(),
              (std::vector<std::string>{"AudioSource.Play 'half' on 'Speaker' volume 0.5 pitch 1",
                                        "AudioSource.Pause 'half' on 'Speaker'",
                                        "AudioSource.UnPause 'half' on 'Speaker' volume 0.5 pitch 1",
                                        "AudioSource.PlayDelayed 0.25 'half' on 'Speaker' volume 0.5 pitch 1",
                                        "AudioSource.Play 'half' on 'Speaker' volume 0.5 pitch 1",
                                        "AudioSource.Stop 'half' on 'Speaker' volume 0.5 pitch 1"}));
}

TEST_F(AudioSourceTest, ASourceWrittenInAPrefabPlaysItsLibraryClipOnAwake) {
    test::TempFolder folder;
    std::filesystem::create_directories(folder / "audio");
    std::filesystem::create_directories(folder / "prefabs");
    File::WriteAllText(folder / "audio/clips.json", R"({"format": "audioclips/1", "clips": [
        {"name": "beep", "tone": {"hz": 480, "seconds": 0.2, "wave": "square", "volume": 0.5}}]})");
    File::WriteAllText(folder / "prefabs/speaker.prefab.json", R"({"format": "prefab/1", "root": {
        "id": 1, "name": "Speaker", "components": [{"type": "AudioSource", "fields": {
            "clip": {"asset": "audio/clips.json", "name": "beep"}, "volume": 0.5, "loop": true}}]}})");
    // The files are written before the root is set and the prefab loaded, since the prefab names
    // its clip by a path under this root.
    AssetDatabase::set_contentRoot(folder.get_Path());
    const Ref<GameObject> prefab = AssetDatabase::Load<GameObject>("prefabs/speaker.prefab.json");
    ASSERT_TRUE(prefab);
    const Ref<GameObject> speaker = Object::Instantiate(prefab);
    const Ref<AudioSource> source = speaker->GetComponent<AudioSource>();
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->get_isPlaying());
    // The tone's volume and the source's volume multiply to 0.25. Four steps are two passes of the
    // 0.2 s clip, so the "loop" field must have been read too.
    EXPECT_EQ(Frames(source, 4), (std::vector<std::string>(4, "0.250 playing")));
    // The copy plays, but the loaded prefab it was made from has to stay silent.
    EXPECT_FALSE(prefab->GetComponent<AudioSource>()->get_isPlaying());
    // The content root points into `folder`, which goes away at the end of this test, so the
    // database is reset first.
    AssetDatabase::Reset();
}

}  // namespace
}  // namespace engine
