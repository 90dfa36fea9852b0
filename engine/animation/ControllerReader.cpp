// Reading controllers (parameters, layers, states, behaviours, transitions) and override controllers.
#include "engine/animation/ControllerReader.h"

#include <cmath>
#include <limits>
#include <vector>

#include "engine/animation/AnimationAssetReference.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationClipLibrary.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/base/NumberText.h"
#include "engine/object/TypeRegistry.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;
using Item = AnimatorControllerProblem::Item;

// A half-built asset is destroyed when its reader fails; `kept` is set once it is complete.
struct DestroyUnlessKept {
    Ref<Object> asset;
    bool kept = false;
    // Runs on a normal return as well as while an exception unwinds, so a loader has to set `kept`
    // as its last step before returning; any earlier exit destroys the asset.
    ~DestroyUnlessKept() {
        if (!kept) {
            Object::DestroyImmediate(asset);
        }
    }
};

// Turns the JSON of one controller file into parameter, transition and layer values. Parameters,
// transitions and layers are plain values that need no cleanup, but behaviours are live objects,
// so the reader tracks each one it creates until `Keep` is called. Names of states, clips and
// parameters are stored as text here; `ReadController` has the controller check them layer by
// layer and uses `PointerOf` to turn a problem back into a position in the file.
class Reader {
public:
    explicit Reader(const ContentDocument& document) : document_(document) {
        fields_.set_locator(document.MakeLocator());
        fields_.set_resolver(AnimationAssetReference::AssetsOnly());
    }
    // Covers every behaviour made so far, including those already moved into the controller with a
    // finished layer, because `behaviours_` holds its own reference to each.
    ~Reader() {
        if (!kept_) {
            for (const Ref<StateMachineBehaviour>& behaviour : behaviours_) {
                Object::DestroyImmediate(behaviour);
            }
        }
    }
    // Call only once the behaviours are listed in the asset to be returned; from then on the
    // destructor leaves them alone.
    void Keep() noexcept { kept_ = true; }

    // Sees one entry at a time, so a repeated name is caught by `ReadController`. Without a
    // "default" key the default fields keep the values the struct starts with.
    AnimatorControllerParameter Parameter(const Json& json, const std::string& pointer) const {
        document_.RequireObject(json, pointer, "a parameter");
        document_.CheckKeys(json, pointer, {"name", "type", "default"});
        document_.RequireKey(json, pointer, "name");
        document_.RequireKey(json, pointer, "type");
        AnimatorControllerParameter parameter;
        parameter.name = document_.ReadName(json["name"], JsonPointerChild(pointer, "name"));
        const std::string typePointer = JsonPointerChild(pointer, "type");
        const std::string type = document_.ReadName(json["type"], typePointer);
        // The type has to be parsed before the default, since it decides how the default is read
        // and which field receives it.
        if (!EnumTryParseName(type, parameter.type)) {
            document_.Fail(typePointer,
                           "'" + type + "' is not a parameter type (Float, Int, Bool or Trigger)");
        }
        // Only the field matching the type is written: an Int with default 3 sets `defaultInt` to
        // 3 and leaves `defaultFloat` and `defaultBool` untouched.
        if (json.contains("default")) {
            const std::string at = JsonPointerChild(pointer, "default");
            switch (parameter.type) {
                case AnimatorControllerParameterType::Float:
                    parameter.defaultFloat = document_.ReadFloat(json["default"], at);
                    break;
                case AnimatorControllerParameterType::Int:
                    // The limits are those of int32_t itself, so the whole range of the field is
                    // accepted.
                    parameter.defaultInt =
                        document_.ReadInt32(json["default"], at, std::numeric_limits<int32_t>::min(),
                                            std::numeric_limits<int32_t>::max());
                    break;
                case AnimatorControllerParameterType::Bool:
                    parameter.defaultBool = document_.ReadBool(json["default"], at);
                    break;
                case AnimatorControllerParameterType::Trigger:
                    // The mere presence of the key is the error here; its value is not looked at.
                    document_.Fail(at, "a trigger has no default");
            }
        }
        return parameter;
    }

    // Serves both a state's own list and the layer's any-state list. The destination stays a name
    // because it may refer to a state further down the file; `CheckLayer` looks at it once the
    // whole layer is read.
    AnimatorStateTransition Transition(const Json& json, const std::string& pointer, bool anyState) const {
        document_.RequireObject(json, pointer, "a transition");
        // Only any-state transitions may carry "canTransitionToSelf", so the two kinds have
        // separate key lists.
        if (anyState) {
            document_.CheckKeys(
                json, pointer,
                {"to", "conditions", "hasExitTime", "exitTime", "duration", "canTransitionToSelf"});
        } else {
            document_.CheckKeys(json, pointer, {"to", "conditions", "hasExitTime", "exitTime", "duration"});
        }
        document_.RequireKey(json, pointer, "to");
        AnimatorStateTransition transition;
        transition.destinationState = document_.ReadName(json["to"], JsonPointerChild(pointer, "to"));
        // Each optional key that is absent leaves the field as `AnimatorStateTransition`
        // initialises it.
        if (json.contains("hasExitTime")) {
            transition.hasExitTime =
                document_.ReadBool(json["hasExitTime"], JsonPointerChild(pointer, "hasExitTime"));
        }
        if (json.contains("exitTime")) {
            transition.exitTime =
                document_.ReadFloat(json["exitTime"], JsonPointerChild(pointer, "exitTime"));
        }
        if (json.contains("duration")) {
            const std::string at = JsonPointerChild(pointer, "duration");
            transition.duration = document_.ReadFloat(json["duration"], at);
            // Zero is accepted; only values below it are refused, with the position of the
            // "duration" key.
            if (transition.duration < 0.0f) {
                document_.Fail(at, "a transition's duration cannot be negative");
            }
        }
        if (json.contains("canTransitionToSelf")) {
            transition.canTransitionToSelf = document_.ReadBool(
                json["canTransitionToSelf"], JsonPointerChild(pointer, "canTransitionToSelf"));
        }
        if (json.contains("conditions")) {
            const std::string listPointer = JsonPointerChild(pointer, "conditions");
            const Json& conditions = json["conditions"];
            document_.RequireArray(conditions, listPointer, "a list of conditions");
            for (size_t i = 0; i < conditions.size(); ++i) {
                const std::string at = JsonPointerChild(listPointer, i);
                const Json& entry = conditions[i];
                // The size is checked before any element is read, so entries 0 and 1 exist below.
                // ["speed", "Greater", 0.5] has a threshold, while ["grounded", "If"] has none.
                if (!entry.is_array() || entry.size() < 2 || entry.size() > 3) {
                    document_.Fail(at,
                                   "expected a [parameter, mode] or [parameter, mode, threshold] condition, "
                                   "found " +
                                       DescribeJson(entry));
                }
                AnimatorCondition condition;
                condition.parameter = document_.ReadName(entry[0], JsonPointerChild(at, 0));
                const std::string modePointer = JsonPointerChild(at, 1);
                const std::string mode = document_.ReadName(entry[1], modePointer);
                // This settles only that the mode is a known name. Whether it suits the parameter
                // depends on the controller's declarations, which are not visible here, so
                // `CheckLayer` reports that as `ConditionMode`.
                if (!EnumTryParseName(mode, condition.mode)) {
                    document_.Fail(modePointer,
                                   "'" + mode +
                                       "' is not a condition mode (If, IfNot, Greater, Less, Equals "
                                       "or NotEqual)");
                }
                // With two elements the threshold keeps its initial value.
                if (entry.size() == 3) {
                    condition.threshold = document_.ReadFloat(entry[2], JsonPointerChild(at, 2));
                }
                transition.conditions.push_back(std::move(condition));
            }
        }
        return transition;
    }

    // Creates a live object from a registered type name, then fills its fields from the optional
    // "fields" object. The caller gets a reference; cleanup on failure stays with the reader.
    Ref<StateMachineBehaviour> Behaviour(const Json& json, const std::string& pointer) {
        document_.RequireObject(json, pointer, "a state behaviour");
        document_.CheckKeys(json, pointer, {"type", "fields"});
        document_.RequireKey(json, pointer, "type");
        const std::string typePointer = JsonPointerChild(pointer, "type");
        const std::string name = document_.ReadName(json["type"], typePointer);
        const TypeInfo* type = TypeRegistry::Find(name);
        // The null test must come first because the other two use the type. A type that exists but
        // is no state behaviour, or cannot be created, gets the same message as an unknown name.
        if (type == nullptr || !type->IsSubclassOf(StateMachineBehaviour::StaticType()) ||
            !type->get_canCreate()) {
            document_.Fail(typePointer, "'" + name + "' is not a state behaviour type");
        }
        const ObjectId id = ObjectTable::Add(type->CreateInstance());
        const Ref<StateMachineBehaviour> behaviour = Ref<Object>(id).Cast<StateMachineBehaviour>();
        // Recorded before the fields are read, so that a bad field value below still leads to the
        // new object being destroyed.
        behaviours_.push_back(behaviour);
        if (json.contains("fields")) {
            const std::string fieldsPointer = JsonPointerChild(pointer, "fields");
            document_.RequireObject(json["fields"], fieldsPointer, "an object of fields");
            try {
                fields_.ReadObject(*behaviour, json["fields"], fieldsPointer);
            } catch (const ContentError&) {
                // A `ContentError` already has the form callers expect, so it passes through
                // unchanged. A `FieldReadError` is reported again through the document, keeping
                // its own pointer and detail.
                throw;
            } catch (const FieldReadError& error) {
                document_.Fail(error.get_pointer(), error.get_detail());
            }
        }
        return behaviour;
    }

    // Builds the whole layer before anything is checked across states, which lets the default
    // state and the transitions name states in any order. The result is still unchecked: it must
    // pass `CheckLayer` before being added to the controller.
    AnimatorControllerLayer Layer(const Json& json, const std::string& pointer) {
        document_.RequireObject(json, pointer, "a layer");
        document_.CheckKeys(json, pointer, {"name", "weight", "default", "states", "anyState"});
        document_.RequireKey(json, pointer, "name");
        document_.RequireKey(json, pointer, "states");
        AnimatorControllerLayer layer;
        layer.name = document_.ReadName(json["name"], JsonPointerChild(pointer, "name"));
        if (json.contains("weight")) {
            const std::string at = JsonPointerChild(pointer, "weight");
            layer.defaultWeight = document_.ReadFloat(json["weight"], at);
            // Both ends are allowed: 0 and 1 pass, while 1.5 in the first layer fails at
            // /layers/0/weight.
            if (layer.defaultWeight < 0.0f || layer.defaultWeight > 1.0f) {
                document_.Fail(at, "a layer's weight lies in [0, 1]");
            }
        }
        if (json.contains("default")) {
            layer.defaultState = document_.ReadName(json["default"], JsonPointerChild(pointer, "default"));
        }
        const std::string statesPointer = JsonPointerChild(pointer, "states");
        const Json& states = json["states"];
        document_.RequireArray(states, statesPointer, "a list of states");
        // States are appended in file order with none skipped, so an index into `layer.states` is
        // also the index in the JSON list. `PointerOf` relies on this, and the same holds for
        // transitions and conditions.
        for (size_t s = 0; s < states.size(); ++s) {
            const std::string at = JsonPointerChild(statesPointer, s);
            const Json& entry = states[s];
            document_.RequireObject(entry, at, "a state");
            document_.CheckKeys(entry, at, {"name", "tag", "clip", "speed", "behaviours", "transitions"});
            document_.RequireKey(entry, at, "name");
            AnimatorState state;
            state.name = document_.ReadName(entry["name"], JsonPointerChild(at, "name"));
            if (entry.contains("tag")) {
                state.tag = document_.ReadString(entry["tag"], JsonPointerChild(at, "tag"));
            }
            if (entry.contains("clip")) {
                // Only the clip's name is kept; it is matched against the controller's clips in
                // `CheckLayer`.
                state.clip = document_.ReadName(entry["clip"], JsonPointerChild(at, "clip"));
            }
            if (entry.contains("speed")) {
                state.speed = document_.ReadFloat(entry["speed"], JsonPointerChild(at, "speed"));
            }
            if (entry.contains("behaviours")) {
                const std::string listPointer = JsonPointerChild(at, "behaviours");
                document_.RequireArray(entry["behaviours"], listPointer, "a list of state behaviours");
                for (size_t b = 0; b < entry["behaviours"].size(); ++b) {
                    // The order matters beyond reading, as a behaviour's index in this list
                    // becomes part of its sub-asset name.
                    state.behaviours.push_back(
                        Behaviour(entry["behaviours"][b], JsonPointerChild(listPointer, b)));
                }
            }
            if (entry.contains("transitions")) {
                const std::string listPointer = JsonPointerChild(at, "transitions");
                document_.RequireArray(entry["transitions"], listPointer, "a list of transitions");
                for (size_t t = 0; t < entry["transitions"].size(); ++t) {
                    // Passing false makes `Transition` refuse "canTransitionToSelf" in a state's
                    // own list.
                    state.transitions.push_back(
                        Transition(entry["transitions"][t], JsonPointerChild(listPointer, t), false));
                }
            }
            layer.states.push_back(std::move(state));
        }
        if (json.contains("anyState")) {
            const std::string listPointer = JsonPointerChild(pointer, "anyState");
            document_.RequireArray(json["anyState"], listPointer, "a list of transitions");
            for (size_t t = 0; t < json["anyState"].size(); ++t) {
                layer.anyStateTransitions.push_back(
                    Transition(json["anyState"][t], JsonPointerChild(listPointer, t), true));
            }
        }
        return layer;
    }

    // Where in the layer at `pointer` a problem lies.
    static std::string PointerOf(const AnimatorControllerProblem& problem, const std::string& pointer) {
        // Items that belong to the layer as a whole return first, before `problem.state` is used
        // as an index.
        switch (problem.item) {
            case Item::LayerName:
                return JsonPointerChild(pointer, "name");
            case Item::States:
                return JsonPointerChild(pointer, "states");
            case Item::DefaultState:
                return JsonPointerChild(pointer, "default");
            default:
                break;
        }
        // For an any-state transition this path is built but then not used, since the list below
        // hangs from the layer instead.
        const std::string state =
            JsonPointerChild(JsonPointerChild(pointer, "states"), static_cast<size_t>(problem.state));
        switch (problem.item) {
            case Item::StateName:
                return JsonPointerChild(state, "name");
            case Item::StateSpeed:
                return JsonPointerChild(state, "speed");
            case Item::Clip:
                return JsonPointerChild(state, "clip");
            case Item::Behaviour:
                // Points at the list as a whole, not at a single behaviour.
                return JsonPointerChild(state, "behaviours");
            default:
                break;
        }
        // `problem.transition` counts within whichever list is chosen here, either the layer's
        // any-state list or that of the one state.
        const std::string list =
            problem.anyState ? JsonPointerChild(pointer, "anyState") : JsonPointerChild(state, "transitions");
        const std::string transition = JsonPointerChild(list, static_cast<size_t>(problem.transition));
        switch (problem.item) {
            case Item::Destination:
                return JsonPointerChild(transition, "to");
            case Item::ConditionParameter:
            case Item::ConditionMode:
                // The last step picks the element of the condition array: 0 is the parameter and 1
                // the mode. For layer /layers/0, state 2, transition 0, condition 1 and a bad
                // mode, the result is /layers/0/states/2/transitions/0/conditions/1/1.
                return JsonPointerChild(JsonPointerChild(JsonPointerChild(transition, "conditions"),
                                                         static_cast<size_t>(problem.condition)),
                                        problem.item == Item::ConditionParameter ? 0 : 1);
            default:
                // Any other item is placed at the transition itself.
                return transition;
        }
    }

private:
    // Held by reference, so the document must outlive the reader.
    const ContentDocument& document_;
    JsonFieldReader fields_;
    // Every behaviour created for this file, in creation order across all layers.
    std::vector<Ref<StateMachineBehaviour>> behaviours_;
    bool kept_ = false;
};

}  // namespace

// The order of the sections is fixed: parameters, then clips, then layers, because `CheckLayer`
// judges a layer against what the controller already holds. The order of the keys in the file does
// not matter.
LoadedAsset ControllerReader::ReadController(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("controller", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "parameters", "layers", "clips"});
    document.RequireKey(root, "", "layers");
    // Declared before `guard`, so on failure the locals unwind in reverse: the controller is
    // destroyed first, then the behaviours.
    Reader reader(document);
    const Ref<AnimatorController> controller = NewObject<AnimatorController>();
    DestroyUnlessKept guard{controller};
    controller->set_name(AnimationAssetReference::NameOf(path));

    if (root.contains("parameters")) {
        document.RequireArray(root["parameters"], "/parameters", "a list of parameters");
        for (size_t i = 0; i < root["parameters"].size(); ++i) {
            const std::string pointer = JsonPointerChild("/parameters", i);
            AnimatorControllerParameter parameter = reader.Parameter(root["parameters"][i], pointer);
            // A result of 0 or more is the index of an existing parameter. If the first and fourth
            // entries share a name, the fourth fails at /parameters/3/name.
            if (controller->FindParameter(std::string_view(parameter.name)) >= 0) {
                document.Fail(JsonPointerChild(pointer, "name"),
                              "the parameter '" + parameter.name + "' is declared twice");
            }
            controller->AddParameter(std::move(parameter));
        }
    }
    // Without this key the controller has no clips when its layers are checked.
    if (root.contains("clips")) {
        const Ref<AnimationClipLibrary> library =
            AnimationAssetReference::Load(document, root["clips"], "/clips",
                                          AnimationClipLibrary::StaticType(), false)
                .Cast<AnimationClipLibrary>();
        // The controller takes the individual clips; the library is only a source and is not
        // listed among the sub-assets.
        for (const Ref<AnimationClip>& clip : library->get_clips()) {
            controller->AddClip(clip);
        }
    }
    document.RequireArray(root["layers"], "/layers", "a list of layers");
    for (size_t i = 0; i < root["layers"].size(); ++i) {
        const std::string pointer = JsonPointerChild("/layers", i);
        AnimatorControllerLayer layer = reader.Layer(root["layers"][i], pointer);
        // Checked before it is added, so a faulty layer never enters the controller. The problem
        // supplies the message, and `PointerOf` turns its indices into a position below this
        // layer.
        if (const std::optional<AnimatorControllerProblem> problem = controller->CheckLayer(layer)) {
            document.Fail(Reader::PointerOf(*problem, pointer), problem->message);
        }
        controller->AddLayer(std::move(layer));
    }
    // The key check above only proves that "layers" is there; an empty list skips the loop and is
    // refused here.
    if (root["layers"].empty()) {
        document.Fail("/layers", "a controller needs a layer");
    }
    // The behaviour prototypes are the file's sub-assets, so they go with the controller.
    LoadedAsset asset{controller, {}};
    // Walks the controller's own layers, since the local ones were moved into it.
    for (const AnimatorControllerLayer& layer : controller->get_layers()) {
        for (const AnimatorState& state : layer.states) {
            for (size_t b = 0; b < state.behaviours.size(); ++b) {
                // The second behaviour of state "Run" in layer "Base" is named "Base.Run/1". The
                // index keeps names apart when one state has several behaviours.
                asset.subAssets.emplace_back(
                    layer.name + "." + state.name + "/" + NumberText::Format(static_cast<int64_t>(b)),
                    state.behaviours[b]);
            }
        }
    }
    // Both flags are set only after the sub-asset list is complete, so an exception while building
    // it still cleans up everything.
    reader.Keep();
    guard.kept = true;
    return asset;
}

// The base is loaded before the new controller is created, so a bad base leaves nothing to
// destroy. From then on the guard covers failures in the clip slots.
LoadedAsset ControllerReader::ReadOverride(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("override", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "base", "clips"});
    document.RequireKey(root, "", "base");
    const Ref<RuntimeAnimatorController> base =
        AnimationAssetReference::Load(document, root["base"], "/base",
                                      RuntimeAnimatorController::StaticType(), false)
            .Cast<RuntimeAnimatorController>();
    const Ref<AnimatorOverrideController> controller = NewObject<AnimatorOverrideController>(base);
    DestroyUnlessKept guard{controller};
    controller->set_name(AnimationAssetReference::NameOf(path));
    if (root.contains("clips")) {
        const Json& clips = root["clips"];
        document.RequireObject(clips, "/clips", "an object of clip slots");
        // Slots are looked up in the graph at the root of the base chain, so an override of
        // another override accepts the same slot names.
        const Ref<AnimatorController> graph = controller->GetGraph();
        for (const auto& [slot, value] : clips.items()) {
            const std::string pointer = JsonPointerChild("/clips", slot);
            // The null test guards the lookup; with no graph, any listed slot is refused.
            if (!graph || graph->FindSlot(slot) < 0) {
                document.Fail(pointer, "the base '" + base->get_name() + "' has no clip slot '" + slot + "'");
            }
            // A null value leaves the slot without a replacement. It comes after the slot check,
            // so an unknown slot name fails even when its value is null.
            if (value.is_null()) {
                continue;
            }
            controller->SetClip(slot, AnimationAssetReference::Load(document, value, pointer,
                                                                    AnimationClip::StaticType(), true)
                                          .Cast<AnimationClip>());
        }
    }
    guard.kept = true;
    return LoadedAsset{controller, {}};
}

}  // namespace engine
