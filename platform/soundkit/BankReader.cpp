// Reading bank files into shared event definitions.
#include "platform/soundkit/BankReader.h"

#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioClipLibraryReader.h"
#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/scene/ContentDocument.h"
#include "platform/soundkit/Bank.h"

namespace soundkit {
namespace {

using engine::ContentDocument;
using engine::JsonPointerChild;
using Json = ContentDocument::Json;

// Turns one JSON document into a Bank of shared, read-only event definitions. BankReader::Read
// checks the root and hands each list entry to Reader::Event, which reads the flags first, since
// they decide which other keys are allowed, and then fills in parameters, sound and effects
// through the helpers. A JSON pointer is passed down alongside each value so that a failure names
// the exact spot. The first fault ends the read, so no partly filled bank is returned.
class Reader {
public:
    explicit Reader(const ContentDocument& document) : document_(document) {}

    // An absent key reads as false; a present one must pass ReadBool.
    bool Flag(const Json& json, const std::string& pointer, const char* key) const {
        return json.contains(key) && document_.ReadBool(json[key], JsonPointerChild(pointer, key));
    }

    // Appends in file order, which fixes the indices that EventDefinition::FindParameter returns.
    // Names are collected per call, so two events may use the same parameter name.
    void Parameters(EventDefinition& event, const Json& list, const std::string& pointer) const {
        document_.RequireArray(list, pointer, "a list of parameters");
        std::set<std::string> names;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = JsonPointerChild(pointer, i);
            const Json& json = list[i];
            document_.RequireObject(json, at, "a parameter");
            document_.CheckKeys(json, at, {"name", "min", "max", "default"});
            // The default is left out here because it is optional.
            for (const char* key : {"name", "min", "max"}) {
                document_.RequireKey(json, at, key);
            }
            ParameterDefinition parameter;
            parameter.name = document_.ReadName(json["name"], JsonPointerChild(at, "name"));
            if (!names.insert(parameter.name).second) {
                document_.Fail(JsonPointerChild(at, "name"),
                               "the parameter '" + parameter.name + "' is declared twice");
            }
            parameter.min = document_.ReadFloat(json["min"], JsonPointerChild(at, "min"));
            parameter.max = document_.ReadFloat(json["max"], JsonPointerChild(at, "max"));
            // Equal bounds pass: min 2 and max 2 give a parameter that can only be 2.
            if (parameter.max < parameter.min) {
                document_.Fail(JsonPointerChild(at, "max"), "the maximum lies below the minimum");
            }
            // With min 0.5 and max 2, leaving out the default gives 0.5, while a default of 3
            // fails. Both bounds are themselves valid defaults.
            parameter.defaultValue = parameter.min;
            if (json.contains("default")) {
                parameter.defaultValue =
                    document_.ReadFloat(json["default"], JsonPointerChild(at, "default"));
                if (parameter.defaultValue < parameter.min || parameter.defaultValue > parameter.max) {
                    document_.Fail(JsonPointerChild(at, "default"), "the default lies outside [min, max]");
                }
            }
            event.parameters.push_back(std::move(parameter));
        }
    }

    // The clip is resolved while the bank loads, so a wrong clip name fails here and not when the
    // event is first played.
    void Sound(EventDefinition& event, const Json& json, const std::string& pointer) const {
        document_.RequireObject(json, pointer, "a sound");
        document_.CheckKeys(json, pointer, {"clip", "loop"});
        document_.RequireKey(json, pointer, "clip");
        const std::string at = JsonPointerChild(pointer, "clip");
        event.clipName = document_.ReadName(json["clip"], at);
        event.loop = Flag(json, pointer, "loop");
        engine::Ref<engine::Object> clip;
        // Only a missing key is turned into a failure at this bank's clip entry; other errors,
        // such as a fault in the clip library itself, pass through unchanged.
        try {
            clip = engine::AssetDatabase::LoadOrThrow(engine::AudioClipLibraryReader::kLibraryPath,
                                                      event.clipName, engine::AudioClip::StaticType());
        } catch (const engine::KeyNotFoundError& error) {
            document_.Fail(at, "no clip '" + event.clipName + "' in " +
                                   engine::AudioClipLibraryReader::kLibraryPath + " (" + error.what() + ")");
        }
        // The event keeps the clip's shared data, not the clip object. The cast relies on the load
        // above having asked for the AudioClip type.
        event.sound = clip.Cast<engine::AudioClip>()->get_data();
    }

    void Effects(EventDefinition& event, const Json& json, const std::string& pointer) const {
        document_.RequireObject(json, pointer, "snapshot effects");
        document_.CheckKeys(json, pointer, {"musicVolume"});
        if (json.contains("musicVolume")) {
            const std::string at = JsonPointerChild(pointer, "musicVolume");
            event.musicVolume = document_.ReadFloat(json["musicVolume"], at);
            // Both ends are allowed: 0 silences music and 1 leaves it as it is, which is also the
            // value when the key is absent.
            if (event.musicVolume < 0.0f || event.musicVolume > 1.0f) {
                document_.Fail(at, "a music volume lies in [0, 1]");
            }
        }
    }

    // Builds the definition as mutable and returns it as const, so nobody changes it through the
    // shared pointer afterwards.
    std::shared_ptr<const EventDefinition> Event(const Json& json, const std::string& pointer) const {
        document_.RequireObject(json, pointer, "an event");
        document_.CheckKeys(
            json, pointer,
            {"path", "oneShot", "is3D", "snapshot", "fadeOut", "parameters", "sound", "effects"});
        document_.RequireKey(json, pointer, "path");
        auto event = std::make_shared<EventDefinition>();
        event->path = document_.ReadName(json["path"], JsonPointerChild(pointer, "path"));
        event->oneShot = Flag(json, pointer, "oneShot");
        event->is3D = Flag(json, pointer, "is3D");
        event->snapshot = Flag(json, pointer, "snapshot");
        // Without the key, the fade-out stays at 0 seconds.
        if (json.contains("fadeOut")) {
            const std::string at = JsonPointerChild(pointer, "fadeOut");
            event->fadeOut = document_.ReadFloat(json["fadeOut"], at);
            if (event->fadeOut < 0.0f) {
                document_.Fail(at, "a fade-out is not negative");
            }
        }
        if (json.contains("parameters")) {
            Parameters(*event, json["parameters"], JsonPointerChild(pointer, "parameters"));
        }
        // Decided before the sound is read, so a snapshot that names a sound fails at that key
        // without loading a clip.
        if (event->snapshot) {
            if (json.contains("sound")) {
                document_.Fail(JsonPointerChild(pointer, "sound"), "a snapshot has no sound");
            }
            if (event->oneShot) {
                document_.Fail(JsonPointerChild(pointer, "oneShot"), "a snapshot is not a one-shot");
            }
        } else if (json.contains("effects")) {
            // The key's presence is enough to fail, even if its object is empty.
            document_.Fail(JsonPointerChild(pointer, "effects"), "only snapshots have effects");
        }
        if (json.contains("sound")) {
            Sound(*event, json["sound"], JsonPointerChild(pointer, "sound"));
        }
        if (json.contains("effects")) {
            Effects(*event, json["effects"], JsonPointerChild(pointer, "effects"));
        }
        // Has to follow the reading of the sound, which sets both fields tested here. A one-shot
        // fails when it has no sound, and also when its sound has loop set to true.
        if (event->oneShot && (event->sound == nullptr || event->loop)) {
            document_.Fail(JsonPointerChild(pointer, "oneShot"),
                           "a one-shot needs a sound that does not loop, or it never ends");
        }
        return event;
    }

private:
    // Borrowed: the document must outlive the reader, which Read ensures by keeping the reader
    // local to the call.
    const ContentDocument& document_;
};

}  // namespace

engine::LoadedAsset BankReader::Read(const ContentDocument& document, const std::string& path) {
    document.CheckFormat(kFormatKind, 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "events"});
    document.RequireKey(root, "", "events");
    document.RequireArray(root["events"], "/events", "a list of events");
    const Reader reader(document);
    std::vector<std::shared_ptr<const EventDefinition>> events;
    // Covers this file only; the same path in two bank files is not detected here.
    std::set<std::string> paths;
    const Json& list = root["events"];
    // The index becomes part of the pointer: if the third event repeats an earlier path, the
    // failure is reported at /events/2/path.
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string pointer = JsonPointerChild("/events", i);
        std::shared_ptr<const EventDefinition> event = reader.Event(list[i], pointer);
        if (!paths.insert(event->path).second) {
            document.Fail(JsonPointerChild(pointer, "path"),
                          "the event '" + event->path + "' is declared twice");
        }
        events.push_back(std::move(event));
    }
    // Created only after every event has been accepted.
    const engine::Ref<Bank> bank = engine::NewObject<Bank>();
    // The bank is named after its file, up to the first dot: audio/level.bank.json gives level. A
    // path without a slash is used whole, and so is a file name without a dot.
    const size_t slash = path.rfind('/');
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    bank->set_name(file.substr(0, file.find('.')));
    bank->set_events(std::move(events));
    engine::LoadedAsset asset;
    asset.main = bank;
    return asset;
}

}  // namespace soundkit
