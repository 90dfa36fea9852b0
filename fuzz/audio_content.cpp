// Fuzz target: WAV bytes through the decoder, clip-library and bank files through their loaders, and
// what they accept played on the mixer and as middleware instances. A rejection must be a format or
// content error; any other exception is a fault.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibraryReader.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioTypes.h"
#include "engine/audio/WavDecoder.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/ObjectTable.h"
#include "engine/object/ObjectTypes.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"
#include "platform/soundkit/Bank.h"
#include "platform/soundkit/BankReader.h"
#include "platform/soundkit/InstanceTable.h"
#include "platform/soundkit/SoundkitTypes.h"

namespace {

using engine::Ref;

// The clips bank inputs may name.
constexpr const char* kClips = R"({"format": "audioclips/1", "clips": [
    {"name": "beat", "tone": {"hz": 400, "seconds": 0.05, "wave": "square"}},
    {"name": "half", "tone": {"hz": 300, "seconds": 0.05, "wave": "triangle"}},
    {"name": "theme", "tone": {"hz": 200, "seconds": 0.1}}]})";

// A content folder with audio/clips.json, removed when the process ends.
class ContentFolder {
public:
    // Bank inputs can name only the clips of this one file. The `audio` folder is made first
    // because an ofstream does not create folders.
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "audio_content_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        std::filesystem::create_directories(root_ / "audio");
        std::ofstream(root_ / "audio/clips.json", std::ios::binary) << kClips;
    }
    ~ContentFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string get_root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// Called for every input, effective once. `folder` is constructed before the content root is
// pointed at it and outlives all inputs.
void SetUpOnce() {
    static ContentFolder folder;
    static const bool done = [] {
        engine::Log::set_StderrEnabled(false);
        engine::SetEngineLogHandler([](engine::EngineLogKind, const std::string&) {});
        engine::RegisterObjectTypes();
        engine::RegisterAudioTypes();
        soundkit::RegisterSoundkitTypes();
        engine::AssetDatabase::set_contentRoot(folder.get_root());
        return true;
    }();
    (void)done;
}

// Plays `data` through every kind of voice change.
void Mix(const std::shared_ptr<const engine::AudioClipData>& data) {
    // The mixer is local, so its voices end with this call and do not touch the shared mixer that
    // PlayEvents uses. Both voices share the one block of clip data.
    engine::AudioMixer mixer;
    // Two samples for each of the 1024 frames that Render is asked for.
    std::vector<float> out(2 * 1024);
    engine::AudioMixer::VoiceSettings looped{data};
    looped.loop = true;
    looped.pitch = 2.5f;
    const engine::AudioMixer::VoiceId a = mixer.Start(looped, 7);
    const engine::AudioMixer::VoiceId b = mixer.Start({data}, 0, 0.5);
    mixer.Render(out.data(), 1024);
    // A position of a billion on the looping voice, which also runs at pitch 2.5.
    mixer.Seek(a, 1e9);
    mixer.Configure(b, 0.5f, 0.3f, true, false);
    mixer.FadeOut(a, 100);
    mixer.Render(out.data(), 1024);
    mixer.Skip(48000);
    // Skip is given no buffer, so `out` still holds the second Render, the one made after the
    // seek, the new settings and the fade.
    for (const float sample : out) {
        // Written as a negated range test so that NaN is caught too: both comparisons are false
        // for NaN, which makes the whole condition true.
        if (!(sample >= -1.0f && sample <= 1.0f)) {
            std::abort();
        }
    }
}

// Runs instances of every event through start, parameters, stops and the audio phase's updates.
void PlayEvents(const soundkit::Bank& bank) {
    // Instances run on the process-wide instance table and mixer. The null output is chosen before
    // any instance is created or started.
    engine::AudioSystem::UseNullOutput();
    soundkit::InstanceTable& table = soundkit::InstanceTable::Get();
    std::vector<soundkit::EventInstance> instances;
    for (const std::shared_ptr<const soundkit::EventDefinition>& event : bank.get_events()) {
        soundkit::EventInstance instance = table.Create(event);
        instance.start();
        for (const soundkit::ParameterDefinition& parameter : event->parameters) {
            // One above the declared maximum, so a parameter that ends at 1 is set to 2 and the
            // out-of-range path runs for every parameter.
            instance.setParameterValue(parameter.name, parameter.max + 1.0f);
        }
        instance.setVolume(0.5f);
        instances.push_back(instance);
    }
    // Step 0 updates the instances while they play. At step 1 each is stopped with a fade and then
    // released, after that step's update, so steps 2 and 3 update the table with instances already
    // let go. The mixer moves on before each update, 4 * 12000 = 48000 in total, so the table
    // meets voices that have advanced since it last looked.
    for (int32_t step = 0; step < 4; ++step) {
        engine::AudioSystem::get_mixer().Skip(12000);
        table.Update();
        for (soundkit::EventInstance& instance : instances) {
            if (step == 1) {
                instance.stop(soundkit::StopMode::AllowFadeOut);
                instance.release();
            }
        }
    }
    // Both the table and the mixer outlive this call; without clearing them, instances and voices
    // would carry over into the next input.
    table.Reset();
    engine::AudioSystem::get_mixer().Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    // The size test comes first and guards the four reads. Input starting with RIFF goes to the
    // WAV decoder alone and never reaches the JSON loaders; everything else is treated as text.
    if (size >= 4 && data[0] == 'R' && data[1] == 'I' && data[2] == 'F' && data[3] == 'F') {
        try {
            Mix(std::make_shared<const engine::AudioClipData>(
                engine::WavDecoder::Decode(std::span<const uint8_t>(data, size))));
        } catch (const engine::FormatError&) {
        }
        return 0;
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ContentDocument document;
    try {
        document = engine::ContentDocument::Parse(text, "fuzz.json");
    } catch (const engine::ContentError&) {
        return 0;
    }
    engine::LoadedAsset asset;
    try {
        // The kind is read inside the try, so a content error raised while finding it counts as an
        // ordinary rejection. Any kind other than `bank` goes to the clip-library reader, which
        // has to refuse what it does not know.
        if (document.PeekKind() == "bank") {
            asset = soundkit::BankReader::Read(document, "audio/banks/fuzz.bank.json");
        } else {
            asset = engine::AudioClipLibraryReader::Read(document, "audio/fuzz.json");
        }
    } catch (const engine::ContentError& error) {
        // Positions count from 1; a rejection without one is a fault.
        if (error.get_line() < 1 || error.get_column() < 1) {
            std::abort();
        }
        return 0;
    }
    // Events are played while the bank and its sub-assets still exist, and PlayEvents empties the
    // table and mixer before the destruction below.
    if (const Ref<soundkit::Bank> bank = asset.main.As<soundkit::Bank>()) {
        PlayEvents(*bank);
    }
    // Audio clips are mixed before they are destroyed; sub-assets of other types are only
    // destroyed. The main asset follows once its sub-assets are gone.
    for (const auto& [name, clip] : asset.subAssets) {
        if (const Ref<engine::AudioClip> audio = clip.As<engine::AudioClip>()) {
            Mix(audio->get_data());
        }
        engine::Object::DestroyImmediate(clip);
    }
    engine::Object::DestroyImmediate(asset.main);
    engine::ObjectTable::FreeDead();
    return 0;
}
