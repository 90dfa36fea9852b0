// Reading clip libraries: every entry is decoded or generated first, the objects made only at the end.
#include "engine/audio/AudioClipLibraryReader.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibrary.h"
#include "engine/audio/ToneGenerator.h"
#include "engine/audio/WavDecoder.h"
#include "engine/base/Exception.h"
#include "engine/base/File.h"
#include "engine/base/NumberText.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;

// Turns a clip-library document into a library asset in two passes. The first walks the entries in
// order, checks their keys and names, and gets samples by generating a tone or decoding a WAV
// file; a fault is reported with the JSON pointer of the value that caused it. The second makes
// the library and its clips from the collected samples. One frame counter runs through the whole
// first pass to cap the tones.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// A number in [low, high]; `what` names the range in the message.
double ReadInRange(const ContentDocument& document, const Json& value, const std::string& pointer, double low,
                   double high, bool lowOpen, const char* what) {
    const double number = document.ReadNumber(value, pointer);
    // The comparisons are negated so that NaN fails the lower bound too. With lowOpen the bound
    // itself is refused: 0 Hz fails, while a volume of 0 passes.
    if ((lowOpen ? !(number > low) : !(number >= low)) || number > high) {
        document.Fail(pointer, NumberText::FormatG15(number) + " is outside " + what);
    }
    return number;
}

// `toneFrames` counts the frames of the library's tones so far: generated samples live in memory whole,
// so one library's tones are capped together.
AudioClipData ReadTone(const ContentDocument& document, const Json& json, const std::string& pointer,
                       int64_t& toneFrames) {
    document.RequireObject(json, pointer, "a tone");
    document.CheckKeys(json, pointer, {"hz", "seconds", "wave", "volume"});
    document.RequireKey(json, pointer, "hz");
    document.RequireKey(json, pointer, "seconds");
    Tone tone;
    // The upper limit is half the generator's sample rate, the highest frequency such a rate can
    // represent. The message spells the limit out as text, so it has to change together with
    // kFrequency.
    tone.hz = ReadInRange(document, json["hz"], JsonPointerChild(pointer, "hz"), 0.0,
                          ToneGenerator::kFrequency / 2.0, true, "(0, 24000] Hz");
    tone.seconds = ReadInRange(document, json["seconds"], JsonPointerChild(pointer, "seconds"), 0.0,
                               ToneGenerator::kMaxSeconds, true, "(0, 600] seconds");
    if (json.contains("wave")) {
        const std::string at = JsonPointerChild(pointer, "wave");
        const std::string name = document.ReadString(json["wave"], at);
        const std::optional<ToneWave> wave = ToneGenerator::ParseWave(name);
        if (!wave) {
            document.Fail(at, "'" + name + "' is not a wave (sine, square, triangle, sawtooth)");
        }
        tone.wave = *wave;
    }
    if (json.contains("volume")) {
        tone.volume = static_cast<float>(ReadInRange(
            document, json["volume"], JsonPointerChild(pointer, "volume"), 0.0, 1.0, false, "[0, 1]"));
    }
    // Counted before Generate runs, so the tone that crosses the cap fails before its samples are
    // made. Tones of 400 s and 300 s each pass their own range check but fail together at 700 s.
    toneFrames += std::llround(tone.seconds * ToneGenerator::kFrequency);
    if (toneFrames > static_cast<int64_t>(ToneGenerator::kMaxSeconds * ToneGenerator::kFrequency)) {
        document.Fail(pointer, "the tones of one library last at most 600 seconds together");
    }
    return ToneGenerator::Generate(tone);
}

AudioClipData ReadWav(const ContentDocument& document, const Json& json, const std::string& pointer,
                      const std::string& libraryPath) {
    const std::string name = document.ReadName(json, pointer);
    // FolderOf keeps the slash, so "kick.wav" named in "audio/clips.json" becomes
    // "audio/kick.wav". The joined path is what gets validated, before the file system is touched.
    const std::string path = FolderOf(libraryPath) + name;
    if (!AssetDatabase::IsValidPath(path)) {
        document.Fail(pointer, "'" + name + "' is not a file name beside the library");
    }
    const std::string full = AssetDatabase::FullPath(path);
    if (!File::Exists(full)) {
        document.Fail(pointer, "no WAV file '" + path + "'");
    }
    // Decoding and reading errors know nothing of the document, so they are turned into faults of
    // the entry that named the file. Other exception types pass through unchanged.
    try {
        return WavDecoder::Decode(File::ReadAllBytes(full));
    } catch (const FormatError& error) {
        document.Fail(pointer, "'" + path + "': " + error.what());
    } catch (const IOError& error) {
        document.Fail(pointer, "'" + path + "' cannot be read: " + error.what());
    }
}

}  // namespace

LoadedAsset AudioClipLibraryReader::Read(const ContentDocument& document, const std::string& path) {
    document.CheckFormat(kFormatKind, 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "clips"});
    document.RequireKey(root, "", "clips");
    document.RequireArray(root["clips"], "/clips", "a list of clips");
    const Json& clips = root["clips"];
    std::vector<std::pair<std::string, AudioClipData>> made;
    std::set<std::string> names;
    int64_t toneFrames = 0;
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string pointer = JsonPointerChild("/clips", i);
        const Json& json = clips[i];
        document.RequireObject(json, pointer, "a clip");
        document.CheckKeys(json, pointer, {"name", "file", "tone"});
        document.RequireKey(json, pointer, "name");
        const std::string name = document.ReadName(json["name"], JsonPointerChild(pointer, "name"));
        // The second member is false when the name was already in the set. A repeated name would
        // leave the later clip out of reach of Find.
        if (!names.insert(name).second) {
            document.Fail(JsonPointerChild(pointer, "name"), "the clip '" + name + "' is declared twice");
        }
        // Equal answers mean both keys or neither, so one test refuses both cases and the choice
        // below can look at "tone" alone.
        if (json.contains("file") == json.contains("tone")) {
            document.Fail(pointer, "a clip has either a \"file\" or a \"tone\"");
        }
        made.emplace_back(
            name, json.contains("tone")
                      ? ReadTone(document, json["tone"], JsonPointerChild(pointer, "tone"), toneFrames)
                      : ReadWav(document, json["file"], JsonPointerChild(pointer, "file"), path));
    }
    LoadedAsset asset;
    const Ref<AudioClipLibrary> library = NewObject<AudioClipLibrary>();
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    // The library is named after its file up to the first dot: "audio/clips.json" gives "clips". A
    // file name without a dot is taken whole.
    library->set_name(file.substr(0, file.find('.')));
    asset.main = library;
    for (auto& [name, data] : made) {
        // The samples are moved, but the name is copied because the sub-asset entry below still
        // needs it.
        const Ref<AudioClip> clip = AudioClip::Create(name, std::move(data));
        library->Add(clip);
        asset.subAssets.emplace_back(name, clip);
    }
    return asset;
}

}  // namespace engine
