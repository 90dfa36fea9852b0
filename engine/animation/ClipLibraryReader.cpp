// Reading clip libraries: clips with their sprite frames, float curves and events.
#include "engine/animation/ClipLibraryReader.h"

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "engine/animation/AnimationAssetReference.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipLibrary.h"
#include "engine/base/NumberText.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;

// Destroys what a failed read made.
class Made {
public:
    // When an exception leaves Read before Keep, unwinding runs this and destroys the library and
    // each clip recorded so far.
    ~Made() {
        if (!kept_) {
            for (const Ref<Object>& object : objects_) {
                Object::DestroyImmediate(object);
            }
        }
    }
    template <typename T>
    Ref<T> Add(Ref<T> object) {
        // Hands back the object it records, so creation and registration form one expression with
        // no check in between that could fail.
        objects_.push_back(object);
        return object;
    }
    void Keep() noexcept { kept_ = true; }

private:
    std::vector<Ref<Object>> objects_;
    bool kept_ = false;
};

// Fills a clip whose length must already be set, because Time checks against it. Each method
// gathers its keys or events in a local vector and passes them on once all are read. The pointer
// strings follow the value being read, so a failure names its place in the document.
class Reader {
public:
    explicit Reader(const ContentDocument& document) : document_(document) {}

    // A time in [0, length], after `previous` when one is given.
    float Time(const Json& value, const std::string& pointer, float length,
               std::optional<float> previous) const {
        const float time = document_.ReadFloat(value, pointer);
        // Both ends are allowed: in a 2 second clip, 0 and 2 pass and 2.5 fails.
        if (time < 0.0f || time > length) {
            document_.Fail(pointer, "the time " + NumberText::FormatG7(time) +
                                        " lies outside the clip (0 to " + NumberText::FormatG7(length) + ")");
        }
        // Equal times are refused as well: 0.5 after 0.5 fails. The first key of a track has no
        // previous time and skips this test.
        if (previous && !(time > *previous)) {
            document_.Fail(pointer, "key times must increase (" + NumberText::FormatG7(time) + " after " +
                                        NumberText::FormatG7(*previous) + ")");
        }
        return time;
    }

    // Parse serves only as a check here: the text itself is returned, and the clip stores tracks
    // under it. The failure is placed at the target value, not at the track.
    std::string Target(const Json& track, const std::string& pointer) const {
        document_.RequireKey(track, pointer, "target");
        const std::string at = JsonPointerChild(pointer, "target");
        std::string target = document_.ReadName(track["target"], at);
        if (!AnimationBindingTarget::Parse(target)) {
            document_.Fail(at, "'" + target + "' is not a track target (<childPath>#<Type>.<property>)");
        }
        return target;
    }

    // Reads the clip's single frame track, an object, whereas curves come as a list. The keys
    // share one sheet and each names a sprite in it. An empty key list is accepted and sets an
    // empty track.
    void Frames(AnimationClip& clip, const Json& frames, const std::string& pointer) const {
        document_.RequireObject(frames, pointer, "a frame track");
        document_.CheckKeys(frames, pointer, {"target", "sheet", "keys"});
        const std::string target = Target(frames, pointer);
        document_.RequireKey(frames, pointer, "sheet");
        document_.RequireKey(frames, pointer, "keys");
        const std::string sheetPointer = JsonPointerChild(pointer, "sheet");
        const Json& sheet = frames["sheet"];
        // The sheet itself must load even when the track has no keys.
        AnimationAssetReference::Load(document_, sheet, sheetPointer, Object::StaticType(), false);
        const std::string keysPointer = JsonPointerChild(pointer, "keys");
        const Json& keys = frames["keys"];
        document_.RequireArray(keys, keysPointer, "a list of [time, sprite name] keys");
        std::vector<ObjectReferenceKeyframe> read;
        std::optional<float> previous;
        for (size_t i = 0; i < keys.size(); ++i) {
            const std::string at = JsonPointerChild(keysPointer, i);
            if (!keys[i].is_array() || keys[i].size() != 2) {
                document_.Fail(at, "expected a [time, sprite name] key, found " + DescribeJson(keys[i]));
            }
            const float time = Time(keys[i][0], JsonPointerChild(at, 0), clip.get_length(), previous);
            previous = time;
            const std::string namePointer = JsonPointerChild(at, 1);
            const std::string name = document_.ReadName(keys[i][1], namePointer);
            // Each key works on its own copy of the sheet reference with the sprite name written
            // in, so the document and the other keys are unaffected. Passing namePointer makes a
            // failed load point at the sprite name rather than at the sheet.
            Json reference = sheet;
            reference["name"] = name;
            read.push_back({time, AnimationAssetReference::Load(document_, reference, namePointer,
                                                                Object::StaticType(), true)});
        }
        clip.SetFrames(target, std::move(read));
    }

    void Curves(AnimationClip& clip, const Json& curves, const std::string& pointer) const {
        document_.RequireArray(curves, pointer, "a list of curve tracks");
        for (size_t c = 0; c < curves.size(); ++c) {
            const std::string trackPointer = JsonPointerChild(pointer, c);
            const Json& track = curves[c];
            document_.RequireObject(track, trackPointer, "a curve track");
            document_.CheckKeys(track, trackPointer, {"target", "keys", "step"});
            const std::string target = Target(track, trackPointer);
            // Finds repeats because each track is stored in the clip at the end of its pass,
            // before the next is read. Targets are compared as exact text.
            for (const AnimationClipCurve& existing : clip.get_curves()) {
                if (existing.target == target) {
                    document_.Fail(JsonPointerChild(trackPointer, "target"),
                                   "the clip animates '" + target + "' twice");
                }
            }
            // The contains test comes first, so a missing "step" means false and is not read.
            const bool step = track.contains("step") &&
                              document_.ReadBool(track["step"], JsonPointerChild(trackPointer, "step"));
            document_.RequireKey(track, trackPointer, "keys");
            const std::string keysPointer = JsonPointerChild(trackPointer, "keys");
            const Json& keys = track["keys"];
            document_.RequireArray(keys, keysPointer, "a list of keys");
            std::vector<Keyframe> read;
            std::optional<float> previous;
            for (size_t i = 0; i < keys.size(); ++i) {
                const std::string at = JsonPointerChild(keysPointer, i);
                const Json& key = keys[i];
                // Three elements are refused because an in tangent would lack its out tangent; the
                // fifth, the tangent mode, is accepted only along with both tangents.
                if (!key.is_array() || (key.size() != 2 && key.size() != 4 && key.size() != 5)) {
                    document_.Fail(at,
                                   "expected a [time, value] or [time, value, inTangent, outTangent(, "
                                   "tangentMode)] key, found " +
                                       DescribeJson(key));
                }
                // Elements the key leaves out keep the defaults of Keyframe, so a [time, value]
                // key sets neither tangents nor mode.
                Keyframe keyframe;
                keyframe.time = Time(key[0], JsonPointerChild(at, 0), clip.get_length(), previous);
                previous = keyframe.time;
                keyframe.value = document_.ReadFloat(key[1], JsonPointerChild(at, 1));
                if (key.size() >= 4) {
                    keyframe.inTangent = document_.ReadFloat(key[2], JsonPointerChild(at, 2));
                    keyframe.outTangent = document_.ReadFloat(key[3], JsonPointerChild(at, 3));
                }
                if (key.size() == 5) {
                    keyframe.tangentMode = document_.ReadInt32(key[4], JsonPointerChild(at, 4), 0,
                                                               std::numeric_limits<int32_t>::max());
                }
                read.push_back(keyframe);
            }
            clip.SetCurve(target, AnimationCurve(std::move(read)), step);
        }
    }

    // Times must lie within the clip, but no previous time is passed to the check, so they may
    // repeat or go down from one event to the next.
    void Events(AnimationClip& clip, const Json& events, const std::string& pointer) const {
        document_.RequireArray(events, pointer, "a list of events");
        std::vector<AnimationEvent> read;
        for (size_t i = 0; i < events.size(); ++i) {
            const std::string at = JsonPointerChild(pointer, i);
            const Json& json = events[i];
            document_.RequireObject(json, at, "an event");
            document_.CheckKeys(json, at, {"time", "function", "string", "float", "int"});
            document_.RequireKey(json, at, "time");
            document_.RequireKey(json, at, "function");
            AnimationEvent event;
            // Events at one time fire in file order.
            event.time = Time(json["time"], JsonPointerChild(at, "time"), clip.get_length(), std::nullopt);
            event.functionName = document_.ReadName(json["function"], JsonPointerChild(at, "function"));
            int arguments = 0;
            if (json.contains("string")) {
                event.stringParameter = document_.ReadString(json["string"], JsonPointerChild(at, "string"));
                ++arguments;
            }
            if (json.contains("float")) {
                event.floatParameter = document_.ReadFloat(json["float"], JsonPointerChild(at, "float"));
                ++arguments;
            }
            if (json.contains("int")) {
                event.intParameter = document_.ReadInt32(json["int"], JsonPointerChild(at, "int"),
                                                         std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max());
                ++arguments;
            }
            // Counted after the reads, so an argument of the wrong type is reported before a
            // surplus one. An event with both "string" and "int" counts 2 and is refused; one with
            // neither counts 0 and passes.
            if (arguments > 1) {
                document_.Fail(at, "an event has one argument (\"string\", \"float\" or \"int\") or none");
            }
            read.push_back(std::move(event));
        }
        clip.set_events(std::move(read));
    }

private:
    const ContentDocument& document_;
};

}  // namespace

// Checks the document's outline, creates the library as the main asset, then builds the clips one
// by one in file order and lists each as a sub-asset. A failure anywhere abandons the whole file
// rather than returning the clips read so far.
LoadedAsset ClipLibraryReader::Read(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("clips", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "clips"});
    document.RequireKey(root, "", "clips");
    document.RequireArray(root["clips"], "/clips", "a list of clips");
    const Reader reader(document);
    Made made;
    LoadedAsset asset;
    const Ref<AnimationClipLibrary> library = made.Add(NewObject<AnimationClipLibrary>());
    library->set_name(AnimationAssetReference::NameOf(path));
    asset.main = library;
    const Json& clips = root["clips"];
    for (size_t i = 0; i < clips.size(); ++i) {
        const std::string pointer = JsonPointerChild("/clips", i);
        const Json& json = clips[i];
        document.RequireObject(json, pointer, "a clip");
        document.CheckKeys(json, pointer,
                           {"name", "length", "loop", "frameRate", "frames", "curves", "events"});
        document.RequireKey(json, pointer, "name");
        document.RequireKey(json, pointer, "length");
        const std::string name = document.ReadName(json["name"], JsonPointerChild(pointer, "name"));
        // Sees the earlier clips because each is added to the library at the end of its pass.
        // Testing before the new clip is created means a duplicate makes no object.
        if (library->Find(name)) {
            document.Fail(JsonPointerChild(pointer, "name"), "the clip '" + name + "' is declared twice");
        }
        // Recorded at once, so a failure in this clip's own tracks destroys it too, although it
        // isn't in the library yet.
        const Ref<AnimationClip> clip = made.Add(NewObject<AnimationClip>());
        clip->set_name(name);
        const std::string lengthPointer = JsonPointerChild(pointer, "length");
        const float length = document.ReadFloat(json["length"], lengthPointer);
        // Written as a negation so that NaN is refused along with zero and negative values. Played
        // time is divided by this length, so zero would give no usable normalized time.
        if (!(length > 0.0f)) {
            document.Fail(lengthPointer, "a clip's length must be positive");
        }
        // Must come before the frames, curves and events, whose times are checked against the
        // clip's own length.
        clip->set_length(length);
        // Optional: without it the clip keeps the rate it was created with.
        if (json.contains("frameRate")) {
            const std::string at = JsonPointerChild(pointer, "frameRate");
            const float rate = document.ReadFloat(json["frameRate"], at);
            if (!(rate > 0.0f)) {
                document.Fail(at, "a frame rate must be positive");
            }
            clip->set_frameRate(rate);
        }
        if (json.contains("loop")) {
            clip->set_isLooping(document.ReadBool(json["loop"], JsonPointerChild(pointer, "loop")));
        }
        if (json.contains("frames")) {
            reader.Frames(*clip, json["frames"], JsonPointerChild(pointer, "frames"));
        }
        if (json.contains("curves")) {
            reader.Curves(*clip, json["curves"], JsonPointerChild(pointer, "curves"));
        }
        if (json.contains("events")) {
            reader.Events(*clip, json["events"], JsonPointerChild(pointer, "events"));
        }
        // Added only once fully read. The library and the sub-asset list refer to the same clip
        // object, the latter under the name just checked to be unique.
        library->Add(clip);
        asset.subAssets.emplace_back(name, clip);
    }
    // Comes after the last step that can reject the document; from here on the objects are left to
    // the returned asset.
    made.Keep();
    return asset;
}

}  // namespace engine
