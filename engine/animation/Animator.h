// Animator: plays a controller on its game object: parameters, states and transitions per layer, clip
// events, state behaviours, and the sampled tracks written to the object and its children.
#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/math/Vector3.h"
#include "engine/object/Behaviour.h"
#include "engine/object/FieldBinder.h"

namespace engine {

class AnimationClip;
class AnimatorController;
class RuntimeAnimatorController;
class Transform;
struct AnimatorStateTransition;

/// `Update(dt)` runs, per layer in order: a pending `Play`; the state (and a blend's next state)
/// advancing by dt x `speed` x state speed; the events crossed, in time order; at most one transition;
/// `OnStateUpdate` of the active states; then the tracks of every layer are sampled and written. Events
/// and state callbacks fire inside the call, each a catch boundary. The frame loop updates enabled
/// animators on active objects; a disabled one advances only by explicit `Update` calls.
class Animator final : public Behaviour {
    ENGINE_TYPE(Animator, Behaviour, "Engine.Animator")

public:
    static constexpr float kNoTime = -std::numeric_limits<float>::infinity();

    Animator() = default;
    ~Animator() override;

    /// 32-bit FNV-1a of the UTF-8 bytes, as a signed int: the hash of parameter and state names and of
    /// "<layer>.<state>" paths.
    static int32_t StringToHash(std::string_view text) noexcept;

    /// Multiplies every step (1 by default; 0 freezes time and events).
    float get_speed() const noexcept { return speed_; }
    void set_speed(float value) noexcept { speed_ = value; }
    /// Assigning rebuilds everything: default states at time 0, parameter defaults, new behaviour copies.
    Ref<RuntimeAnimatorController> get_runtimeAnimatorController() const noexcept { return controller_; }
    void set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value);
    /// A controller is assigned and the object is active in the hierarchy.
    bool get_isInitialized() const;

    /// Layers of the controller's graph (0 without one).
    int32_t get_layerCount() const;
    /// Name of layer `layerIndex`; raises `IndexOutOfRangeError` outside [0, layerCount).
    std::string GetLayerName(int32_t layerIndex) const;
    /// Index of the layer named `layerName`, or -1.
    int32_t GetLayerIndex(std::string_view layerName) const;
    /// The controller's parameters with their defaults, in declaration order.
    std::vector<AnimatorControllerParameter> get_parameters() const;
    int32_t get_parameterCount() const;

    /// Parameter setters and getters by name or name hash. An unknown name or a parameter of another type
    /// changes nothing (getters give 0 or false) and writes one debug line per controller and name.
    void SetTrigger(std::string_view name);
    void SetTrigger(int32_t id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int32_t id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int32_t id, bool value);
    bool GetBool(std::string_view name) const;
    bool GetBool(int32_t id) const;
    void SetInteger(std::string_view name, int32_t value);
    void SetInteger(int32_t id, int32_t value);
    int32_t GetInteger(std::string_view name) const;
    int32_t GetInteger(int32_t id) const;
    void SetFloat(std::string_view name, float value);
    void SetFloat(int32_t id, float value);
    float GetFloat(std::string_view name) const;
    float GetFloat(int32_t id) const;

    /// Plays the state named `stateName` (a name or "<layer>.<name>" path) or hashed `stateHash` at the
    /// next `Update` (also `Update(0)`). Layer -1 is the first layer holding the state. Another state
    /// starts at `normalizedTime` (not finite: 0); the state playing keeps its time unless the time is
    /// finite. An unknown state (or layer) warns and changes nothing.
    void Play(std::string_view stateName, int32_t layer = -1, float normalizedTime = kNoTime);
    void Play(int32_t stateHash, int32_t layer = -1, float normalizedTime = kNoTime);
    /// Like `Play`, but blends into the state over `normalizedTransitionDuration` x the current state's
    /// length (0 or less: at once), the target starting at `normalizedTimeOffset` (not finite: 0).
    void CrossFade(std::string_view stateName, float normalizedTransitionDuration, int32_t layer = -1,
                   float normalizedTimeOffset = kNoTime);
    void CrossFade(int32_t stateHash, float normalizedTransitionDuration, int32_t layer = -1,
                   float normalizedTimeOffset = kNoTime);

    /// Advances by `deltaTime` seconds (see the class comment), enabled or not; does nothing unless
    /// initialized, or when called from inside this animator's own update (which warns).
    void Update(float deltaTime);

    /// The state layer `layerIndex` plays (before the first update: the default state at time 0); all
    /// zero without a controller or for a layer out of range (which warns).
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int32_t layerIndex) const;
    /// The state a blend leads into; all zero when the layer is not blending.
    AnimatorStateInfo GetNextAnimatorStateInfo(int32_t layerIndex) const;
    /// True while layer `layerIndex` blends between two states.
    bool IsInTransition(int32_t layerIndex) const;

    /// This animator's state behaviours that are Ts, in (layer, state, behaviour) order.
    template <typename T>
    std::vector<Ref<T>> GetBehaviours() const {
        std::vector<Ref<T>> found;
        EnsureBuilt();
        for (const auto& layer : behaviours_) {
            for (const auto& state : layer) {
                for (const Ref<StateMachineBehaviour>& behaviour : state) {
                    if (Ref<T> match = behaviour.template As<T>()) {
                        found.push_back(match);
                    }
                }
            }
        }
        return found;
    }

    /// Binds the tracks anew (objects added or renamed since) and returns to the default states,
    /// time 0 and the parameter defaults.
    void Rebind();

    void OnDestroy() override;
    /// Joins and leaves the animation phase's list.
    void OnEnable() override;
    void OnDisable() override;

protected:
    /// Deactivation resets states, times and parameters (behaviour fields stay).
    void OnLeftActiveHierarchy() override;

private:
    /// A state's played time: whole loop cycles apart from the clip seconds within the cycle, so a step
    /// moves a state that has looped for days exactly as one that has just started.
    struct StateTime {
        int64_t cycles = 0;  // loop cycles completed (negative when played backwards past the start)
        float local = 0.0f;  // clip seconds into the cycle: [0, length) on loops, all of them otherwise

        /// The time `normalized` lengths in (a finite value).
        static StateTime AtNormalized(float normalized, float length, bool loop);
        /// Moves by `seconds` of the clip.
        void Advance(float seconds, float length, bool loop);
        /// Played time over the clip length (the integer part counts loops).
        float Normalized(float length) const;
        /// Clip seconds played, as one float (how a state that does not loop counts).
        float Seconds(float length) const;
        bool operator==(const StateTime&) const = default;
    };

    struct LayerRuntime {
        int32_t current = -1;
        StateTime time;
        bool entered = false;
        bool fromStart = true;  // the next event window includes its start
        int32_t next = -1;
        StateTime nextTime;
        bool nextFromStart = true;
        float blendDuration = 0.0f;
        float blendElapsed = 0.0f;
        bool hasPending = false;
        int32_t pendingState = -1;
        float pendingTime = kNoTime;
        float pendingFade = 0.0f;  // normalized; > 0 blends
    };
    struct ParameterValue {
        float number = 0.0f;
        int32_t integer = 0;
        bool flag = false;
    };
    /// One track of one clip bound to this animator's objects.
    struct Binding {
        enum class Kind { None, Position, Euler, Scale, Active, Enabled, Float, Int, Bool, Object };
        Kind kind = Kind::None;
        Ref<Object> target;
        int32_t axis = 0;
        std::string property;
        std::optional<FieldBinding> field;
        /// The property's slot among all this animator's bindings: one per (target, property).
        int32_t slot = -1;
    };
    /// One property an update writes, and the value the layers so far give it.
    struct SampleSlot {
        const Binding* binding = nullptr;
        bool has = false;
        float number = 0.0f;
        Ref<Object> object;
        uint32_t seen = 0;  // the update that met it last
    };
    /// What one layer gives a property: from the current state and from the state a blend leads into.
    struct LayerValue {
        bool hasCurrent = false;
        bool hasNext = false;
        float current = 0.0f;
        float next = 0.0f;
        Ref<Object> currentObject;
        Ref<Object> nextObject;
        uint32_t seen = 0;  // the layer pass that met it last
    };

    static void Reflect(Reflector<Animator>& v);

    enum class StateCallback { Enter, Update, Exit };

    // Built state (Animator.cpp).
    /// True when the controller changed or died, or the graph it played died.
    bool RebuildDue() const;
    void EnsureBuilt() const;
    void Build() const;
    void ResetRuntime() const;
    void DestroyBehaviours() const;
    /// The graph played, or null (no controller, or it was destroyed).
    const AnimatorController* Graph() const;

    // Parameters.
    int32_t ParameterIndex(std::string_view name, AnimatorControllerParameterType type,
                           const char* method) const;
    int32_t ParameterIndex(int32_t id, AnimatorControllerParameterType type, const char* method) const;
    int32_t CheckParameter(int32_t index, const std::string& key, AnimatorControllerParameterType type,
                           const char* method) const;

    // States.
    void RequestPlay(int32_t stateHash, const std::string& label, int32_t layer, float normalizedTime,
                     float fade, const char* method);
    Ref<AnimationClip> ClipOf(int32_t layer, int32_t state) const;
    /// The state's clip length, 1 second without a clip.
    float ClipLength(int32_t layer, int32_t state) const;
    /// Whether the state's clip loops (false without a clip).
    bool Loops(int32_t layer, int32_t state) const;
    float StateSpeed(int32_t layer, int32_t state) const;
    AnimatorStateInfo StateInfo(int32_t layer, int32_t state, StateTime time) const;

    // Update steps (AnimatorUpdate.cpp); each returns false once the update must stop: the animator died,
    // or a callback rebuilt or reset it or destroyed what it plays.
    bool StepLayer(int32_t layer, float step);
    bool ApplyPending(int32_t layer);
    bool CallBehaviours(int32_t layer, int32_t state, StateTime time, StateCallback callback);
    bool FireEvents(int32_t layer, int32_t state, StateTime from, StateTime to, bool fromStart);
    bool TakeTransition(int32_t layer);
    bool ConditionsHold(const AnimatorStateTransition& transition) const;
    bool Alive() const;

    // Sampling (AnimatorSampling.cpp).
    const std::vector<Binding>& BindingsOf(const AnimationClip& clip);
    Binding Bind(const std::string& target, bool objectTrack) const;
    bool Sample();

    Ref<RuntimeAnimatorController> controller_;
    float speed_ = 1.0f;

    mutable ObjectId builtFor_;
    mutable bool built_ = false;
    mutable Ref<AnimatorController> graph_;
    mutable std::vector<LayerRuntime> layers_;
    mutable std::vector<ParameterValue> values_;
    mutable std::vector<std::vector<std::vector<Ref<StateMachineBehaviour>>>> behaviours_;
    mutable std::map<ObjectId, std::vector<Binding>> bindings_;
    mutable std::map<std::pair<ObjectId, std::string>, int32_t> slotIds_;
    // Sampling's working space, kept between updates so an update allocates nothing: by slot, the
    // update's slots in the order it met them, one layer's slots, and the Euler angles to write.
    std::vector<SampleSlot> sampleSlots_;
    std::vector<LayerValue> layerValues_;
    std::vector<int32_t> sampleOrder_;
    std::vector<int32_t> layerSlots_;
    std::vector<std::pair<Ref<Transform>, Vector3>> rotations_;
    uint32_t sampleStamp_ = 0;
    uint32_t layerStamp_ = 0;
    mutable uint32_t generation_ = 0;  // bumped by every rebuild and reset
    bool updating_ = false;
    int32_t phaseSlot_ = -1;  // the animation phase's list of live animators
    friend class AnimationPhase;
    uint32_t updateGeneration_ = 0;  // the generation the running update started in
};

}  // namespace engine
