// Animator: hashing, controller assignment and the per-animator copy of its graph, parameters, state
// queries and play requests.
#include "engine/animation/Animator.h"

#include <cmath>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationPhase.h"
#include "engine/animation/AnimatorController.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/Exception.h"
#include "engine/base/Log.h"
#include "engine/base/NumberText.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/FieldCloner.h"
#include "engine/object/GameObject.h"

namespace engine {
// Turns an assigned controller into this animator's private playing state and answers queries and
// requests against it. Nearly everything passes through `Graph()`, which rebuilds first when the
// controller or its graph has changed or died, then hands out the graph. The graph is only read
// here; what varies per animator sits in `layers_`, `values_` and `behaviours_`, indexed in step
// with the graph's layers, parameters and states. Play requests are only recorded on a layer, for
// a later update to take up. Each rebuild or reset bumps `generation_`, which marks earlier
// runtime state as replaced.
Animator::~Animator() = default;

// The arithmetic is unsigned, so the product wraps modulo 2^32, and the cast to `uint8_t` keeps
// bytes of 0x80 and above from being sign-extended into the upper bits. For example, "a" hashes to
// 0xE40C292C, which is returned as -468965076.
int32_t Animator::StringToHash(std::string_view text) noexcept {
    uint32_t hash = 2166136261u;
    for (const char c : text) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

// Only the controller is a reflected field. Speed is not, and neither is the built state, which
// can be derived again from the controller.
void Animator::Reflect(Reflector<Animator>& v) {
    v.field("runtimeAnimatorController", &Animator::controller_);
}

// Assigning the controller already in use still rebuilds: `Build` runs without asking
// `RebuildDue`, and the other branch clears `built_`, which makes the next query rebuild even
// though the id is unchanged.
void Animator::set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value) {
    controller_ = std::move(value);
    if (get_awakeCalled()) {
        Build();
    } else {
        // Never-awake animators (prefab assets, objects not yet activated) build on first use.
        built_ = false;
    }
}

bool Animator::get_isInitialized() const {
    return controller_ && get_gameObject()->get_activeInHierarchy();
}

// A dead controller tests false, so it counts as the empty id. If the graph was built for a
// controller that has since been destroyed, the ids differ once, `Build` records the empty id, and
// later calls find nothing due. An empty `graph_` id is not a reason to rebuild, so an animator
// without a controller does not build on each query.
bool Animator::RebuildDue() const {
    const ObjectId want = controller_ ? controller_.get_id() : ObjectId{};
    // A graph destroyed under a living controller (an override's base) goes too.
    return !built_ || builtFor_ != want || (!graph_.get_id().IsNone() && !graph_);
}

// Const queries come through here too, which is why the built members are mutable. A call may
// replace `layers_`, `values_` and `behaviours_`, so do not hold references into them across it.
void Animator::EnsureBuilt() const {
    if (RebuildDue()) {
        Build();
    }
}

// The old behaviour copies go first, while `behaviours_` still lists them. `bindings_` and
// `slotIds_` must be cleared together, because each binding stores a slot number handed out
// through `slotIds_`.
void Animator::Build() const {
    DestroyBehaviours();
    built_ = true;
    builtFor_ = controller_ ? controller_.get_id() : ObjectId{};
    graph_ = controller_ ? controller_->GetGraph() : Ref<AnimatorController>();
    bindings_.clear();
    slotIds_.clear();
    behaviours_.clear();
    if (const AnimatorController* graph = graph_.Get()) {
        static const FieldCloner::RemapTable kNoRemap;
        const FieldCloner cloner(kNoRemap);
        for (const AnimatorControllerLayer& layer : graph->get_layers()) {
            // An entry is added for each layer and each state, even one without behaviours, so
            // `behaviours_[layer][state]` uses the graph's own indices. Only the innermost list
            // can be shorter than its source, since dead prototypes are skipped.
            auto& states = behaviours_.emplace_back();
            for (const AnimatorState& state : layer.states) {
                auto& copies = states.emplace_back();
                for (const Ref<StateMachineBehaviour>& prototype : state.behaviours) {
                    const StateMachineBehaviour* original = prototype.Get();
                    if (original == nullptr) {
                        continue;
                    }
                    // The instance is created from the prototype's runtime type, so a derived
                    // behaviour stays derived. It is filled in before the move, because ownership
                    // then passes to the object table and the animator keeps only a reference.
                    std::unique_ptr<Object> copy = original->GetType().CreateInstance();
                    cloner.CopyObject(*original, *copy);
                    copy->set_name(original->get_name());
                    const ObjectId id = ObjectTable::Add(std::move(copy));
                    copies.push_back(Ref<Object>(id).Cast<StateMachineBehaviour>());
                }
            }
        }
    }
    ResetRuntime();
}

// Rebuilds `values_` and `layers_` from the graph's defaults, one entry per parameter and per
// layer in graph order, so a graph index is also an index here. Recorded play requests and running
// blends are dropped, while behaviour copies and bindings stay. The generation rises even without
// a graph, so an emptied animator also counts as reset.
void Animator::ResetRuntime() const {
    ++generation_;
    layers_.clear();
    values_.clear();
    const AnimatorController* graph = graph_.Get();
    if (graph == nullptr) {
        return;
    }
    for (const AnimatorControllerParameter& parameter : graph->get_parameters()) {
        values_.push_back({parameter.defaultFloat, parameter.defaultInt, parameter.defaultBool});
    }
    for (const AnimatorControllerLayer& layer : graph->get_layers()) {
        LayerRuntime runtime;
        // A layer without states gets -1, which `StateInfo` answers with an all-zero result.
        runtime.current = layer.states.empty() ? -1 : layer.defaultStateIndex;
        layers_.push_back(runtime);
    }
}

// Destroys this animator's copies, not the prototypes held by the graph. The list is emptied
// afterwards, so a second call finds nothing to destroy.
void Animator::DestroyBehaviours() const {
    for (const auto& layer : behaviours_) {
        for (const auto& state : layer) {
            for (const Ref<StateMachineBehaviour>& behaviour : state) {
                Object::DestroyImmediate(behaviour);
            }
        }
    }
    behaviours_.clear();
}

// A non-null result means that the controller is alive and that `layers_` and `values_` were built
// from this graph. Callers rely on this when they use `controller_` without testing it again.
const AnimatorController* Animator::Graph() const {
    EnsureBuilt();
    return controller_ ? graph_.Get() : nullptr;
}

// The copies belong to the object table, so destroying the vectors of references would leave them
// alive.
void Animator::OnDestroy() {
    DestroyBehaviours();
}

void Animator::OnEnable() {
    AnimationPhase::Enlist(*this);
}

void Animator::OnDisable() {
    AnimationPhase::Withdraw(*this);
}

// An animator not yet built needs no reset, as its first use starts from the defaults anyway.
void Animator::OnLeftActiveHierarchy() {
    if (built_) {
        ResetRuntime();
    }
}

// Building first ensures that the reset reads the present controller's graph rather than an
// outdated one. The behaviour copies keep their field values unless that build was due.
void Animator::Rebind() {
    EnsureBuilt();
    bindings_.clear();
    slotIds_.clear();
    ResetRuntime();
}

int32_t Animator::get_layerCount() const {
    const AnimatorController* graph = Graph();
    return graph != nullptr ? static_cast<int32_t>(layers_.size()) : 0;
}

// The count is 0 without a graph, so the index check raises for any index before `Graph()` is
// dereferenced.
std::string Animator::GetLayerName(int32_t layerIndex) const {
    CheckIndex(layerIndex, get_layerCount());
    return Graph()->get_layers()[static_cast<size_t>(layerIndex)].name;
}

// If several layers share a name, the lowest index wins.
int32_t Animator::GetLayerIndex(std::string_view layerName) const {
    const int32_t count = get_layerCount();
    for (int32_t i = 0; i < count; ++i) {
        if (Graph()->get_layers()[static_cast<size_t>(i)].name == layerName) {
            return i;
        }
    }
    return -1;
}

std::vector<AnimatorControllerParameter> Animator::get_parameters() const {
    const AnimatorController* graph = Graph();
    return graph != nullptr ? graph->get_parameters() : std::vector<AnimatorControllerParameter>();
}

int32_t Animator::get_parameterCount() const {
    const AnimatorController* graph = Graph();
    return graph != nullptr ? static_cast<int32_t>(values_.size()) : 0;
}

// Turns a lookup result into an index that is valid for `values_`, or -1. The type must match
// exactly, so asking for a Trigger as a Bool fails like an unknown name, only with a different
// message.
int32_t Animator::CheckParameter(int32_t index, const std::string& key, AnimatorControllerParameterType type,
                                 const char* method) const {
    const AnimatorController* graph = Graph();
    if (graph == nullptr) {
        return -1;
    }
    if (index >= 0 && static_cast<size_t>(index) < values_.size() &&
        graph->get_parameters()[static_cast<size_t>(index)].type == type) {
        return index;
    }
    // The controller, not the animator, remembers which keys were reported, so animators sharing
    // it also share the report. A hash is keyed by its decimal text, so a miss by name and one by
    // hash count separately.
    if (controller_->NoteUnknownParameter(key)) {
        const bool exists = index >= 0 && static_cast<size_t>(index) < values_.size();
        Log::Write(LogType::Log, std::string("Animator::") + method + ": " +
                                     (exists ? "parameter '" + key + "' is not a " + EnumName(type)
                                             : "no parameter '" + key + "'") +
                                     " in controller '" + controller_->get_name() + "' (on '" +
                                     get_gameObject()->get_name() + "')");
    }
    return -1;
}

// The lookup may rebuild `values_`, so callers fetch the index first and use it at once.
int32_t Animator::ParameterIndex(std::string_view name, AnimatorControllerParameterType type,
                                 const char* method) const {
    const AnimatorController* graph = Graph();
    return graph != nullptr ? CheckParameter(graph->FindParameter(name), std::string(name), type, method)
                            : -1;
}

int32_t Animator::ParameterIndex(int32_t id, AnimatorControllerParameterType type, const char* method) const {
    const AnimatorController* graph = Graph();
    return graph != nullptr ? CheckParameter(graph->FindParameter(id), NumberText::Format(id), type, method)
                            : -1;
}

// Triggers and bools share the `flag` member; the type check in `ParameterIndex` keeps one from
// being set through the other's methods.
void Animator::SetTrigger(std::string_view name) {
    if (const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Trigger, "SetTrigger");
        i >= 0) {
        values_[static_cast<size_t>(i)].flag = true;
    }
}

void Animator::SetTrigger(int32_t id) {
    if (const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Trigger, "SetTrigger");
        i >= 0) {
        values_[static_cast<size_t>(i)].flag = true;
    }
}

void Animator::ResetTrigger(std::string_view name) {
    if (const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Trigger, "ResetTrigger");
        i >= 0) {
        values_[static_cast<size_t>(i)].flag = false;
    }
}

void Animator::ResetTrigger(int32_t id) {
    if (const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Trigger, "ResetTrigger");
        i >= 0) {
        values_[static_cast<size_t>(i)].flag = false;
    }
}

void Animator::SetBool(std::string_view name, bool value) {
    if (const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Bool, "SetBool"); i >= 0) {
        values_[static_cast<size_t>(i)].flag = value;
    }
}

void Animator::SetBool(int32_t id, bool value) {
    if (const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Bool, "SetBool"); i >= 0) {
        values_[static_cast<size_t>(i)].flag = value;
    }
}

// The index test comes first, so -1 gives false without touching `values_`.
bool Animator::GetBool(std::string_view name) const {
    const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].flag;
}

bool Animator::GetBool(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Bool, "GetBool");
    return i >= 0 && values_[static_cast<size_t>(i)].flag;
}

void Animator::SetInteger(std::string_view name, int32_t value) {
    if (const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Int, "SetInteger"); i >= 0) {
        values_[static_cast<size_t>(i)].integer = value;
    }
}

void Animator::SetInteger(int32_t id, int32_t value) {
    if (const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Int, "SetInteger"); i >= 0) {
        values_[static_cast<size_t>(i)].integer = value;
    }
}

int32_t Animator::GetInteger(std::string_view name) const {
    const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Int, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].integer : 0;
}

int32_t Animator::GetInteger(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Int, "GetInteger");
    return i >= 0 ? values_[static_cast<size_t>(i)].integer : 0;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Float, "SetFloat"); i >= 0) {
        values_[static_cast<size_t>(i)].number = value;
    }
}

void Animator::SetFloat(int32_t id, float value) {
    if (const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Float, "SetFloat"); i >= 0) {
        values_[static_cast<size_t>(i)].number = value;
    }
}

float Animator::GetFloat(std::string_view name) const {
    const int32_t i = ParameterIndex(name, AnimatorControllerParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].number : 0.0f;
}

float Animator::GetFloat(int32_t id) const {
    const int32_t i = ParameterIndex(id, AnimatorControllerParameterType::Float, "GetFloat");
    return i >= 0 ? values_[static_cast<size_t>(i)].number : 0.0f;
}

// A fade of 0 asks for a switch without a blend. The text is hashed whole, so a bare name and a
// full path take the same route.
void Animator::Play(std::string_view stateName, int32_t layer, float normalizedTime) {
    RequestPlay(StringToHash(stateName), std::string(stateName), layer, normalizedTime, 0.0f, "Play");
}

// With only a hash to go by, warnings show its decimal text in place of a name.
void Animator::Play(int32_t stateHash, int32_t layer, float normalizedTime) {
    RequestPlay(stateHash, NumberText::Format(stateHash), layer, normalizedTime, 0.0f, "Play");
}

// The offset is passed as the start time and the duration as the fade, the reverse of their order
// in this signature.
void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration, int32_t layer,
                         float normalizedTimeOffset) {
    RequestPlay(StringToHash(stateName), std::string(stateName), layer, normalizedTimeOffset,
                normalizedTransitionDuration, "CrossFade");
}

void Animator::CrossFade(int32_t stateHash, float normalizedTransitionDuration, int32_t layer,
                         float normalizedTimeOffset) {
    RequestPlay(stateHash, NumberText::Format(stateHash), layer, normalizedTimeOffset,
                normalizedTransitionDuration, "CrossFade");
}

// Records the request on the first matching layer and changes nothing else there, so the current
// state plays on until the request is applied. A second request for the same layer before then
// overwrites the first.
void Animator::RequestPlay(int32_t stateHash, const std::string& label, int32_t layer, float normalizedTime,
                           float fade, const char* method) {
    const std::string prefix = std::string("Animator::") + method + ": ";
    const AnimatorController* graph = Graph();
    if (graph == nullptr) {
        EngineLog(EngineLogKind::Warning, prefix + "'" + get_gameObject()->get_name() +
                                              "' has no controller to play '" + label + "'");
        return;
    }
    const auto count = static_cast<int32_t>(layers_.size());
    // -1 is allowed and means a search. With 3 layers the accepted values are -1 to 2.
    if (layer < -1 || layer >= count) {
        EngineLog(EngineLogKind::Warning, prefix + "no layer " + NumberText::Format(layer) +
                                              " in controller '" + controller_->get_name() + "' (on '" +
                                              get_gameObject()->get_name() + "')");
        return;
    }
    // For layer -1 the loop covers 0 to count - 1; for layer 2 it runs from 2 up to but not
    // including 3, so only that layer is searched.
    for (int32_t l = layer < 0 ? 0 : layer; l < (layer < 0 ? count : layer + 1); ++l) {
        const std::vector<AnimatorState>& states = graph->get_layers()[static_cast<size_t>(l)].states;
        for (size_t s = 0; s < states.size(); ++s) {
            // Either hash may match, and the first state in order wins, even if a later one
            // matches by full path.
            if (states[s].nameHash == stateHash || states[s].fullPathHash == stateHash) {
                LayerRuntime& runtime = layers_[static_cast<size_t>(l)];
                runtime.hasPending = true;
                runtime.pendingState = static_cast<int32_t>(s);
                // NaN is folded into `kNoTime`, while infinities are stored as given. A fade that
                // is not finite becomes 0, so the state starts without a blend.
                runtime.pendingTime = std::isnan(normalizedTime) ? kNoTime : normalizedTime;
                runtime.pendingFade = std::isfinite(fade) ? fade : 0.0f;
                return;
            }
        }
    }
    EngineLog(EngineLogKind::Warning,
              prefix + "no state '" + label + "'" +
                  (layer < 0 ? std::string() : " in layer " + NumberText::Format(layer)) +
                  " of controller '" + controller_->get_name() + "' (on '" + get_gameObject()->get_name() +
                  "')");
}

// Both indices must already be valid, as they are not checked. The slot is resolved by the
// controller rather than the graph, so an override can supply a different clip for the same state.
Ref<AnimationClip> Animator::ClipOf(int32_t layer, int32_t state) const {
    const AnimatorController* graph = Graph();
    if (graph == nullptr) {
        return Ref<AnimationClip>();
    }
    const AnimatorState& definition =
        graph->get_layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    return controller_->ResolveClip(definition.slot);
}

float Animator::ClipLength(int32_t layer, int32_t state) const {
    const Ref<AnimationClip> clip = ClipOf(layer, state);
    return clip ? clip->get_length() : 1.0f;
}

bool Animator::Loops(int32_t layer, int32_t state) const {
    const Ref<AnimationClip> clip = ClipOf(layer, state);
    return clip && clip->get_isLooping();
}

// Requires a live graph and valid indices; unlike `ClipOf`, it has no fallback value.
float Animator::StateSpeed(int32_t layer, int32_t state) const {
    return Graph()->get_layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].speed;
}

// A negative state is an expected input: callers pass a layer's `current` or `next` directly, and
// -1 yields the default info.
AnimatorStateInfo Animator::StateInfo(int32_t layer, int32_t state, StateTime time) const {
    AnimatorStateInfo info;
    const AnimatorController* graph = Graph();
    if (graph == nullptr || state < 0) {
        return info;
    }
    const AnimatorState& definition =
        graph->get_layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const Ref<AnimationClip> clip = controller_->ResolveClip(definition.slot);
    const float length = clip ? clip->get_length() : 1.0f;
    info.fullPathHash = definition.fullPathHash;
    info.shortNameHash = definition.nameHash;
    info.tagHash = definition.tagHash;
    info.normalizedTime = time.Normalized(length);
    info.speed = definition.speed;
    // The length is the playing time at the state's own speed, without the animator's. A 3-second
    // clip at speed -2 gives 1.5, and a speed of 0 gives infinity instead of a division by zero.
    info.length = definition.speed == 0.0f ? std::numeric_limits<float>::infinity()
                                           : length / std::fabs(definition.speed);
    info.loop = clip && clip->get_isLooping();
    return info;
}

// `Graph()` runs before `layers_` is read, so the range check sees freshly built layers. Having no
// controller is answered without a warning; only a bad index warns.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int32_t layerIndex) const {
    if (Graph() == nullptr) {
        return AnimatorStateInfo();
    }
    if (layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers_.size()) {
        EngineLog(EngineLogKind::Warning, "Animator::GetCurrentAnimatorStateInfo: no layer " +
                                              NumberText::Format(layerIndex) + " (on '" +
                                              get_gameObject()->get_name() + "')");
        return AnimatorStateInfo();
    }
    const LayerRuntime& runtime = layers_[static_cast<size_t>(layerIndex)];
    return StateInfo(layerIndex, runtime.current, runtime.time);
}

// Outside a blend `next` is -1, so `StateInfo` returns the all-zero result without a separate test
// here.
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int32_t layerIndex) const {
    if (Graph() == nullptr) {
        return AnimatorStateInfo();
    }
    if (layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers_.size()) {
        EngineLog(EngineLogKind::Warning, "Animator::GetNextAnimatorStateInfo: no layer " +
                                              NumberText::Format(layerIndex) + " (on '" +
                                              get_gameObject()->get_name() + "')");
        return AnimatorStateInfo();
    }
    const LayerRuntime& runtime = layers_[static_cast<size_t>(layerIndex)];
    return StateInfo(layerIndex, runtime.next, runtime.nextTime);
}

// An index out of range gives false without a warning, unlike the two queries above. A recorded
// `CrossFade` does not count yet, because the request sets `pendingState` and leaves `next` alone.
bool Animator::IsInTransition(int32_t layerIndex) const {
    if (Graph() == nullptr || layerIndex < 0 || static_cast<size_t>(layerIndex) >= layers_.size()) {
        return false;
    }
    return layers_[static_cast<size_t>(layerIndex)].next >= 0;
}

}  // namespace engine
