// Audio clips: generated tones, WAV files through SDL2, and the clip-library loader with its rejections.
#include "engine/audio/AudioClipLibraryReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/ToneGenerator.h"
#include "engine/audio/WavDecoder.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "tests/engine/audio/AudioKit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestWorld.h"

namespace engine {
namespace {

using testkit::MakeWav;

// Tests sound data on its way into the engine: tones are computed and WAV bytes decoded into
// AudioClipData, and a JSON library turns such sources into named clips. The WAV input is built in
// memory by MakeWav, so broken files are made by altering or cutting a good one. The library tests
// write into a temporary folder that serves as the content root, so the files have to be in place
// before the load. Good libraries and a missing WAV go through AssetDatabase, while faults in the
// document are read directly with the reader to get at the error text.
TEST(ToneGenerator, EachWaveStartsAtPhaseZeroAndPeaksAtTheVolume) {
    struct Case {
        const char* name;
        ToneWave wave;
        float first;    // frame 0
        float quarter;  // a quarter of the way into the first cycle
        float threeQuarters;
    };
    // 480 Hz at 48 kHz: one cycle is 100 frames.
    const Case cases[] = {
        {"sine", ToneWave::Sine, 0.0f, 0.5f, -0.5f},
        {"square", ToneWave::Square, 0.5f, 0.5f, -0.5f},
        {"triangle", ToneWave::Triangle, -0.5f, 0.0f, 0.0f},
        {"sawtooth", ToneWave::Sawtooth, -0.5f, -0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToneGenerator::ParseWave(c.name), c.wave);
        const AudioClipData data = ToneGenerator::Generate(Tone{480.0, 0.05, c.wave, 0.5f});
        // 0.05 s at 48000 Hz gives 2400 frames, or 24 cycles of 100 frames, so samples 25 and 75
        // lie a quarter and three quarters into the first cycle. The sawtooth, for example, climbs
        // from -0.5 by 1.0 per cycle and so reads -0.25 and 0.25 there.
        EXPECT_EQ(data.frames, 2400);
        EXPECT_EQ(data.channels, 1);
        EXPECT_EQ(data.frequency, 48000);
        EXPECT_NEAR(data.samples[0], c.first, 1e-6);
        EXPECT_NEAR(data.samples[25], c.quarter, 1e-6);
        EXPECT_NEAR(data.samples[75], c.threeQuarters, 1e-6);
    }
    // Each call breaks one argument and keeps the others in range, so the throw can be traced to
    // the zero frequency, the 601 seconds or the volume of 1.5.
    EXPECT_THROW(ToneGenerator::Generate(Tone{0.0, 1.0, ToneWave::Sine, 1.0f}), ArgumentError);
    EXPECT_THROW(ToneGenerator::Generate(Tone{440.0, 601.0, ToneWave::Sine, 1.0f}), ArgumentError);
    EXPECT_THROW(ToneGenerator::Generate(Tone{440.0, 1.0, ToneWave::Sine, 1.5f}), ArgumentError);
}

TEST(WavDecoder, PcmFilesBecomeFloatFramesAtTheirOwnFrequency) {
    struct Case {
        const char* name;
        int32_t channels;
        int32_t frequency;
        int32_t bits;
        std::vector<int32_t> samples;
        // Not the same as `channels` in the four-channel row, which has to come out as two.
        int32_t wantChannels;
        float wantFirst;
    };
    // The first sample is half of full scale at both depths: 16384 of 32768, or 64 of 128, which
    // MakeWav stores as the unsigned byte 192.
    const Case cases[] = {
        {"16-bit mono", 1, 8000, 16, std::vector<int32_t>(4000, 16384), 1, 0.5f},
        {"8-bit stereo", 2, 22050, 8, {64, -64, 64, -64}, 2, 0.5f},
        {"16-bit four channels", 4, 44100, 16, {16384, 16384, 16384, 16384, 0, 0, 0, 0}, 2, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AudioClipData data = WavDecoder::Decode(MakeWav(c.channels, c.frequency, c.bits, c.samples));
        EXPECT_EQ(data.channels, c.wantChannels);
        EXPECT_EQ(data.frequency, c.frequency);
        // Frames are counted with the channels of the file, not of the result: 8 samples in 4
        // channels are 2 frames, even though the decoded data has 2 channels.
        EXPECT_EQ(data.frames, static_cast<int32_t>(c.samples.size()) / c.channels);
        // The tolerance accepts either common 8-bit scale, since 64/128 is 0.5 and 64/127 is about
        // 0.504.
        EXPECT_NEAR(data.samples[0], c.wantFirst, 0.02);
    }
    // The length follows from the file's own rate: 4000 frames at 8000 Hz last 0.5 s, while
    // counting them at 48000 Hz would give about 0.083 s.
    EXPECT_FLOAT_EQ(
        AudioClip::Create("a", WavDecoder::Decode(MakeWav(1, 8000, 16, std::vector<int32_t>(4000, 0))))
            ->get_length(),
        0.5f);
}

TEST(WavDecoder, BytesThatAreNoWavFileWithFramesAreRefused) {
    std::vector<uint8_t> good = MakeWav(1, 8000, 16, {1, 2, 3, 4});
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> noFrames = MakeWav(1, 8000, 16, {});
    // The first 20 bytes end just after the size field of the format chunk, so the chunk is
    // announced but its body is absent.
    const std::vector<uint8_t> truncated(good.begin(), good.begin() + 20);
    std::vector<uint8_t> hugeData = good;
    // MakeWav's header puts the size of the data chunk in bytes 40 to 43, low byte first, so these
    // make 0xFFFFFFF9. Added to the data offset 44 in 32 bits, that would wrap to 37 and seem to
    // fit in this 52-byte file.
    hugeData[40] = 0xF9;  // the data chunk claims almost 4 GiB
    hugeData[41] = hugeData[42] = hugeData[43] = 0xFF;
    // The outer size of 12 is right for "WAVE" plus one empty chunk header, so the size field is
    // not what makes this file bad.
    const std::vector<uint8_t> noFormat = {'R', 'I', 'F', 'F', 12,  0,   0, 0, 'W', 'A',
                                           'V', 'E', 'd', 'a', 't', 'a', 0, 0, 0,   0};
    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"empty", {}},
        {"wrong magic", badMagic},
        {"truncated header", truncated},
        {"no frames", noFrames},
        {"a chunk longer than the file", hugeData},
        {"no format chunk", noFormat}};
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(WavDecoder::Decode(bytes), FormatError);
    }
}

// Fixture for the library tests: it registers the audio types and sets the content root after the
// base set-up and before a test body loads anything. Paths given to Write are relative to that
// root.
class AudioClipLibraryTest : public testkit::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        RegisterAudioTypes();
        AssetDatabase::set_contentRoot(folder_.get_Path());
        std::filesystem::create_directories(folder_ / "audio");
    }

    void Write(const std::string& path, const std::string& text) { File::WriteAllText(folder_ / path, text); }

    /// The error reading `text` as audio/clips.json (empty when it reads).
    std::string ErrorOf(const std::string& text) {
        // The reader is called without AssetDatabase, so on success the objects it made are
        // destroyed here, the clips before the library. An exception other than ContentError is
        // not caught and fails the test.
        try {
            const LoadedAsset asset = AudioClipLibraryReader::Read(
                ContentDocument::Parse(text, "audio/clips.json"), "audio/clips.json");
            for (const auto& [name, clip] : asset.subAssets) {
                Object::DestroyImmediate(clip);
            }
            Object::DestroyImmediate(asset.main);
            return "";
        } catch (const ContentError& error) {
            return error.what();
        }
    }

    // Each test runs on a new fixture object and so has its own folder.
    test::TempFolder folder_;
};

TEST_F(AudioClipLibraryTest, WavFilesAndTonesLoadAsSubAssetsWithTheirLengths) {
    // The "file" entry is resolved beside the library, so "click.wav" in audio/clips.json means
    // audio/click.wav under the content root.
    File::WriteAllBytes(folder_ / "audio/click.wav", MakeWav(1, 8000, 16, std::vector<int32_t>(400, 100)));
    Write("audio/clips.json", R"({"format": "audioclips/1", "clips": [
        {"name": "click", "file": "click.wav"},
        {"name": "beep", "tone": {"hz": 880, "seconds": 0.25}}]})");
    const Ref<AudioClipLibrary> library = AssetDatabase::Load<AudioClipLibrary>("audio/clips.json");
    ASSERT_TRUE(library);
    EXPECT_EQ(library->get_name(), "clips");
    ASSERT_EQ(library->get_clips().size(), 2u);
    const Ref<AudioClip> click = AssetDatabase::Load<AudioClip>("audio/clips.json", "click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click, library->Find("click"));
    // 400 frames at 8000 Hz are 0.05 s. The tone below is made at 48000 Hz, so its 0.25 s are
    // 12000 samples.
    EXPECT_FLOAT_EQ(click->get_length(), 0.05f);
    EXPECT_EQ(click->get_frequency(), 8000);
    const Ref<AudioClip> beep = AssetDatabase::Load<AudioClip>("audio/clips.json", "beep");
    ASSERT_TRUE(beep);
    EXPECT_FLOAT_EQ(beep->get_length(), 0.25f);
    EXPECT_EQ(beep->get_samples(), 12000);
}

TEST_F(AudioClipLibraryTest, AMissingWavLogsOnceAndGivesNull) {
    Write("audio/clips.json",
          R"({"format": "audioclips/1", "clips": [{"name": "gone", "file": "gone.wav"}]})");
    // A missing WAV does not throw out of Load: the caller gets a null reference, and the log
    // names the path with the library's folder put in front.
    EXPECT_FALSE(AssetDatabase::Load<AudioClip>("audio/clips.json", "gone"));
    EXPECT_EQ(world().get_log().Expect(LogType::Error, "no WAV file 'audio/gone.wav'"), 1);
}

TEST_F(AudioClipLibraryTest, EveryFaultNamesItsPlace) {
    File::WriteAllText(folder_ / "audio/noise.wav", "not a wave file at all");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"format": "audioclips/2", "clips": []})", ":1:12: /format: "},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 1}},
            {"name": "a", "tone": {"hz": 1, "seconds": 1}}]})",
         ":2:22: /clips/1/name: the clip 'a' is declared twice"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a"}]})",
         "/clips/0: a clip has either a \"file\" or a \"tone\""},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "file": "x.wav", "tone": {"hz": 1, "seconds": 1}}]})",
         "/clips/0: a clip has either a \"file\" or a \"tone\""},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "file": "noise.wav"}]})",
         "/clips/0/file: 'audio/noise.wav': WavDecoder::Decode: not a RIFF WAVE file"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "file": "../up.wav"}]})",
         "/clips/0/file: '../up.wav' is not a file name beside the library"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 1, "wave": "noise"}}]})",
         "/clips/0/tone/wave: 'noise' is not a wave"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 0, "seconds": 1}}]})",
         "/clips/0/tone/hz: 0 is outside (0, 24000] Hz"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 900}}]})",
         "/clips/0/tone/seconds: 900 is outside (0, 600] seconds"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 1, "volume": 2}}]})",
         "/clips/0/tone/volume: 2 is outside [0, 1]"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"seconds": 1}}]})",
         "/clips/0/tone: "},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 400}},
            {"name": "b", "tone": {"hz": 1, "seconds": 300}}]})",
         "/clips/1/tone: the tones of one library last at most 600 seconds together"},
        {R"({"format": "audioclips/1", "clips": [{"name": "a", "tone": {"hz": 1, "seconds": 1}, "pan": 1}]})",
         "/clips/0/pan: unknown key 'pan'"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const std::string error = ErrorOf(text);
        // Searching backwards from position 0 can match just at the start, so the error has to
        // begin with the file name. The expected text may stand anywhere after that.
        EXPECT_EQ(error.rfind("audio/clips.json:", 0), 0u) << error;
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
