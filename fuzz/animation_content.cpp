// Fuzz target: the clip-library, controller and override loaders on one file, and an animator playing
// what they accept. A rejection must be a content error; any other exception, from a loader or out of
// an update, is a fault.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipLibrary.h"
#include "engine/animation/AnimationTypes.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/ClipLibraryReader.h"
#include "engine/animation/ControllerReader.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/base/Log.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/ObjectTypes.h"
#include "engine/object/Transform.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"

namespace {

using engine::Ref;

/// A sprite of a "fuzzsheet/1" file: {"sprites": [names]}.
class FuzzSprite : public engine::Object {
    ENGINE_TYPE(FuzzSprite, engine::Object, "Fuzz.FuzzSprite")

public:
    FuzzSprite() = default;
};

/// A state behaviour with fields of the kinds content gives behaviours.
class FuzzState : public engine::StateMachineBehaviour {
    ENGINE_TYPE(FuzzState, engine::StateMachineBehaviour, "Fuzz.FuzzState")

public:
    float rate = 1.0f;
    int32_t count = 0;
    bool flag = false;
    std::string label;
    std::vector<float> values;
    Ref<FuzzSprite> sprite;
    int32_t updates = 0;

    static void Reflect(engine::Reflector<FuzzState>& v) {
        v.field("rate", &FuzzState::rate)
            .field("count", &FuzzState::count)
            .field("flag", &FuzzState::flag)
            .field("label", &FuzzState::label)
            .field("values", &FuzzState::values)
            .field("sprite", &FuzzState::sprite)
            .runtimeField("updates", &FuzzState::updates);
    }
    void OnStateUpdate(Ref<engine::Animator>, const engine::AnimatorStateInfo&, int32_t) override {
        ++updates;
    }
};

/// Receives events and holds animatable fields.
class FuzzTarget : public engine::MonoBehaviour {
    ENGINE_TYPE(FuzzTarget, engine::MonoBehaviour, "Fuzz.FuzzTarget")

public:
    // Fields that curves can drive. Content reaches them by the names Reflect gives: the `hit`
    // clip of `kContent` swaps sprites through `#FuzzTarget.sprite`.
    float rollSpeed = 0.0f;
    int32_t kicks = 0;
    bool rolling = false;
    Ref<engine::Object> sprite;
    // Counts the events that arrived through any of the four methods below. It is left out of
    // Reflect, unlike the fields above.
    int32_t received = 0;

    // The four methods take no argument, a string, a float and an integer, so events of each of
    // these shapes have a receiver. An event picks one by the name registered here: `idle` calls
    // `Step`, `hit` calls `Say` with "x".
    static void Reflect(engine::Reflector<FuzzTarget>& v) {
        v.field("rollSpeed", &FuzzTarget::rollSpeed)
            .field("kicks", &FuzzTarget::kicks)
            .field("rolling", &FuzzTarget::rolling)
            .field("sprite", &FuzzTarget::sprite)
            .method("Step", &FuzzTarget::Step)
            .method("Say", &FuzzTarget::Say)
            .method("Amount", &FuzzTarget::Amount)
            .method("Count", &FuzzTarget::Count);
    }
    void Step() { ++received; }
    void Say(std::string) { ++received; }
    void Amount(float) { ++received; }
    void Count(int32_t) { ++received; }
};

// Builds one sprite per listed name as a sub-asset, with an extra unnamed sprite as the main
// asset. Equal names are not merged: each entry becomes its own sprite. The checks are left to the
// document's own methods, which are given a JSON pointer to the value in question.
engine::LoadedAsset LoadSheet(const engine::ContentDocument& document, const std::string&) {
    document.CheckFormat("fuzzsheet", 1);
    const engine::ContentDocument::Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "sprites"});
    engine::LoadedAsset asset;
    asset.main = engine::NewObject<FuzzSprite>();
    // The list is optional: a sheet without it loads as just the main sprite.
    if (root.contains("sprites")) {
        document.RequireArray(root["sprites"], "/sprites", "sprite names");
        for (size_t i = 0; i < root["sprites"].size(); ++i) {
            const std::string name =
                document.ReadName(root["sprites"][i], engine::JsonPointerChild("/sprites", i));
            Ref<FuzzSprite> sprite = engine::NewObject<FuzzSprite>();
            sprite->set_name(name);
            asset.subAssets.emplace_back(name, sprite);
        }
    }
    return asset;
}

// The files inputs may refer to.
constexpr const char* kContent[][2] = {
    {"sprites/hero.fuzzsheet.json", R"({"format": "fuzzsheet/1", "sprites": ["a", "b", "c"]})"},
    {"clips/base.clips.json", R"({"format": "clips/1", "clips": [
        {"name": "idle", "length": 0.5, "loop": true, "events": [{"time": 0, "function": "Step"}]},
        {"name": "walk", "length": 0.4, "loop": true,
         "curves": [{"target": "Body#Transform.localPosition.x", "keys": [[0, 0], [0.4, 1]]}]},
        {"name": "hit", "length": 0.2,
         "frames": {"target": "#FuzzTarget.sprite", "sheet": {"asset": "sprites/hero.fuzzsheet.json"},
                    "keys": [[0, "a"], [0.1, "b"]]},
         "events": [{"time": 0.1, "function": "Say", "string": "x"}]}]})"},
    {"animators/base.controller.json", R"({"format": "controller/1",
        "parameters": [{"name": "Walking", "type": "Bool"}, {"name": "Hit", "type": "Trigger"}],
        "layers": [{"name": "Base", "states": [
            {"name": "Idle", "clip": "idle", "transitions": [{"to": "Walk", "conditions": [["Walking", "If"]]}]},
            {"name": "Walk", "clip": "walk"},
            {"name": "Hit", "clip": "hit", "transitions": [{"to": "Idle", "hasExitTime": true}]}],
          "anyState": [{"to": "Hit", "conditions": [["Hit", "If"]]}]}],
        "clips": {"asset": "clips/base.clips.json"}})"},
};

// A content folder of `kContent`, removed when the process ends.
class ContentFolder {
public:
    // Writes every entry of `kContent` under a fresh folder. mkdtemp replaces the X's in place, so
    // it needs a writable string, and `pattern` holds the real folder name only after the call.
    ContentFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "animation_content_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        root_ = pattern;
        for (const auto& [path, text] : kContent) {
            const std::filesystem::path file = root_ / path;
            // An ofstream does not create folders, so `sprites`, `clips` and `animators` have to
            // exist before their files are opened.
            std::filesystem::create_directories(file.parent_path());
            // The stream is a temporary: it is flushed and closed at the end of this statement, so
            // the file is complete before any loader opens it.
            std::ofstream(file, std::ios::binary) << text;
        }
    }
    ~ContentFolder() {
        // With an error code, a failed removal is ignored; the other overload would throw out of a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::string get_root() const { return root_.string(); }

private:
    std::filesystem::path root_;
};

// Runs for every input but does its work on the first call only, through the two function-local
// statics. `folder` comes first because the initialiser of `done` hands its path to the asset
// database, and it lives until the process ends, so the content root stays valid for all inputs.
void SetUpOnce() {
    static ContentFolder folder;
    static const bool done = [] {
        engine::Log::set_StderrEnabled(false);
        engine::SetEngineLogHandler([](engine::EngineLogKind, const std::string&) {});
        engine::RegisterObjectTypes();
        engine::RegisterAnimationTypes();
        engine::TypeRegistry::Register<FuzzSprite>();
        engine::TypeRegistry::Register<FuzzState>();
        engine::TypeRegistry::Register<FuzzTarget>();
        // The key is the same word that LoadSheet checks in the file's format.
        engine::AssetDatabase::RegisterLoader("fuzzsheet", &LoadSheet);
        engine::AssetDatabase::set_contentRoot(folder.get_root());
        return true;
    }();
    (void)done;
}

// A controller with one state per clip of `library`, each leading to the next at its end.
Ref<engine::AnimatorController> ControllerOver(const engine::AnimationClipLibrary& library) {
    // Links the states in a ring, in library order. With three clips S0 leads to S1, S1 to S2, and
    // S2 to (2 + 1) % 3 = S0; a single clip's state leads back to itself.
    Ref<engine::AnimatorController> controller = engine::NewObject<engine::AnimatorController>();
    engine::AnimatorControllerLayer layer;
    layer.name = "Base";
    const std::vector<Ref<engine::AnimationClip>>& clips = library.get_clips();
    for (size_t i = 0; i < clips.size(); ++i) {
        controller->AddClip(clips[i]);
        engine::AnimatorState state;
        state.name = "S" + std::to_string(i);
        // A state refers to its clip by name, not by reference, which is why each clip is also
        // added to the controller above.
        state.clip = clips[i]->get_name();
        engine::AnimatorStateTransition next;
        next.destinationState = "S" + std::to_string((i + 1) % clips.size());
        // The transition has no conditions, so the exit time alone sets it off and no parameter is
        // needed to travel round the ring.
        next.hasExitTime = true;
        state.transitions.push_back(next);
        layer.states.push_back(std::move(state));
    }
    // An empty library gives a controller without layers. The loop body has not run then, so the
    // remainder by `clips.size()` was never taken with zero.
    if (!layer.states.empty()) {
        controller->AddLayer(std::move(layer));
    }
    return controller;
}

// Sums the events over the controller's clips; a null clip counts as none. Play uses the total to
// decide which steps to leave out.
size_t EventCount(const Ref<engine::RuntimeAnimatorController>& controller) {
    size_t events = 0;
    for (const Ref<engine::AnimationClip>& clip : controller->get_animationClips()) {
        events += clip ? clip->get_events().size() : 0;
    }
    return events;
}

// Plays `controller` on a small hierarchy through steps of every kind, setting every parameter.
void Play(const Ref<engine::RuntimeAnimatorController>& controller) {
    // The child is called `Body` so that curve targets such as `Body#Transform.localPosition.x`
    // have an object to find. Both objects carry a FuzzTarget, so a target path can name the
    // component on either of them.
    Ref<engine::GameObject> root = engine::GameObject::Create("Fuzz");
    root->AddComponent<FuzzTarget>();
    Ref<engine::GameObject> body = engine::GameObject::Create("Body");
    body->AddComponent<FuzzTarget>();
    body->get_transform()->SetParent(root->get_transform());
    Ref<engine::Animator> animator = root->AddComponent<engine::Animator>();
    animator->set_runtimeAnimatorController(controller);
    // A step may fire each event for thousands of cycles of a tiny clip; keep such inputs quick.
    const bool manyEvents = EventCount(controller) > 8;
    // A zero step, ordinary frames, a repeated frame, two long steps and finally a huge one, which
    // takes a short looping clip through a great many cycles in a single update.
    const float steps[] = {0.0f, 0.02f, 0.02f, 0.5f, 3.0f, 0.02f, 1e6f};
    size_t index = 0;
    for (const float step : steps) {
        // The animator is tested again before every step, not just once. With more than 8 events
        // the steps of 3 and 1e6 seconds are left out, while 0.5 stays because the comparison is
        // strict. A skipped step does not advance `index`.
        if (!animator || (manyEvents && step > 0.5f)) {
            continue;
        }
        // Values depend on `index`, so they change from step to step. Over seven steps booleans
        // alternate starting with true, integers run from -2 to 4, and floats go from -1.0 to 3.5
        // in steps of 0.75, which covers negative, zero and positive values. Triggers are set
        // again each time.
        for (const engine::AnimatorControllerParameter& parameter : animator->get_parameters()) {
            switch (parameter.type) {
                case engine::AnimatorControllerParameterType::Trigger:
                    animator->SetTrigger(parameter.nameHash);
                    break;
                case engine::AnimatorControllerParameterType::Bool:
                    animator->SetBool(parameter.nameHash, (index & 1) == 0);
                    break;
                case engine::AnimatorControllerParameterType::Int:
                    animator->SetInteger(parameter.nameHash, static_cast<int32_t>(index) - 2);
                    break;
                case engine::AnimatorControllerParameterType::Float:
                    animator->SetFloat(parameter.nameHash, static_cast<float>(index) * 0.75f - 1.0f);
                    break;
            }
        }
        // Restarts the current state at its end and plays it backwards; the speed stays negative
        // for the remaining steps. Index 4 is normally the step of 3 seconds. When long steps are
        // left out it is the last 0.02 one, so reverse play still happens. The layer count is
        // checked because a controller over an empty library has no layer 0 to ask about.
        if (index == 4 && animator->get_layerCount() > 0) {
            animator->set_speed(-1.0f);
            animator->Play(animator->GetCurrentAnimatorStateInfo(0).fullPathHash, 0, 1.0f);
        }
        animator->Update(step);
        // The answers are discarded: the queries are made so that an exception from one of them
        // escapes and stops the run. The next state is asked for whether or not a transition is
        // under way.
        for (int32_t layer = 0; layer < animator->get_layerCount(); ++layer) {
            (void)animator->GetCurrentAnimatorStateInfo(layer);
            (void)animator->GetNextAnimatorStateInfo(layer);
        }
        ++index;
    }
    engine::Object::DestroyImmediate(root);
}

// Destroys the sub-assets before the main asset. The names in the pairs play no part.
void Destroy(const engine::LoadedAsset& asset) {
    for (const auto& [name, object] : asset.subAssets) {
        engine::Object::DestroyImmediate(object);
    }
    engine::Object::DestroyImmediate(asset.main);
}

}  // namespace

// Parses the input, lets its format choose a reader, plays the result and destroys everything it
// made, so that the next input starts without this one's objects. Returning 0 covers both rejected
// and accepted inputs; a fault shows as an abort or an escaping exception.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetUpOnce();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::ContentDocument document;
    try {
        document = engine::ContentDocument::Parse(text, "fuzz.json");
    } catch (const engine::ContentError&) {
        return 0;
    }
    const engine::ContentDocument::Json& root = document.get_root();
    // The type checks come before the read, so a root that is not an object, a missing format or a
    // format such as 3 gives an empty string. That goes to the controller reader, the default
    // below.
    const std::string kind = root.is_object() && root.contains("format") && root["format"].is_string()
                                 ? root["format"].get<std::string>()
                                 : std::string();
    engine::LoadedAsset asset;
    try {
        // Only the start of the format is compared, so `clips/9` also goes to the clip reader and
        // the version is left for the reader to judge. The path passed along names no file in the
        // content folder; the text comes from `document`.
        if (kind.rfind("clips", 0) == 0) {
            asset = engine::ClipLibraryReader::Read(document, "clips/fuzz.clips.json");
        } else if (kind.rfind("override", 0) == 0) {
            asset = engine::ControllerReader::ReadOverride(document, "animators/fuzz.override.json");
        } else {
            asset = engine::ControllerReader::ReadController(document, "animators/fuzz.controller.json");
        }
    } catch (const engine::ContentError& error) {
        // Lines and columns count from 1, so a rejection that does not say where in the file it
        // arose is itself a fault.
        if (error.get_line() < 1 || error.get_column() < 1) {
            std::abort();
        }
        return 0;
    }
    // Controllers and overrides convert directly. A clip library does not, and gets a controller
    // built over it instead, so all three kinds end up in the same Play call.
    Ref<engine::RuntimeAnimatorController> controller = asset.main.As<engine::RuntimeAnimatorController>();
    Ref<engine::AnimatorController> built;
    if (const Ref<engine::AnimationClipLibrary> library = asset.main.As<engine::AnimationClipLibrary>()) {
        built = ControllerOver(*library);
        controller = built;
    }
    // A reader that accepted the input must have produced one of the three kinds.
    if (!controller) {
        std::abort();
    }
    Play(controller);
    // The built controller goes before the asset because it refers to the library's clips. It is
    // null for controller and override inputs, which are destroyed as part of `asset`.
    engine::Object::DestroyImmediate(built);
    Destroy(asset);
    // Comes last, when everything this input created has been destroyed.
    engine::ObjectTable::FreeDead();
    return 0;
}
