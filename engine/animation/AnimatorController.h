// AnimatorController: parameters, layers of states with transitions, and the clip library states play.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/animation/RuntimeAnimatorController.h"
#include "engine/base/EnumTable.h"

namespace engine {

class AnimationClip;
class StateMachineBehaviour;

/// How a condition tests its parameter, with the runtime's numbers.
ENUM_TABLE(AnimatorConditionMode, (If, 1), (IfNot, 2), (Greater, 3), (Less, 4), (Equals, 6), (NotEqual, 7))

/// `If`/`IfNot` test a bool or trigger; `Greater`/`Less` a float or int against the threshold;
/// `Equals`/`NotEqual` an int.
struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0.0f;
    /// Index of the parameter, filled in by `AddLayer`.
    int32_t parameterIndex = -1;
};

/// A transition to a state of the same layer: taken when every condition holds and, with an exit time,
/// once the source state's normalized time has reached it; it consumes the triggers it tests.
struct AnimatorStateTransition {
    std::string destinationState;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    /// Normalized time of the source state.
    float exitTime = 1.0f;
    /// Seconds of blending; 0 switches at once.
    float duration = 0.0f;
    /// Any-state transitions only: whether the destination may restart itself.
    bool canTransitionToSelf = true;
    /// Index of the destination in the layer's states, filled in by `AddLayer`.
    int32_t destinationIndex = -1;
};

/// One state: a clip slot (a clip of the library by name, or none), a speed, a tag, behaviour
/// prototypes and the transitions out of it in priority order.
struct AnimatorState {
    std::string name;
    std::string tag;
    std::string clip;
    float speed = 1.0f;
    std::vector<Ref<StateMachineBehaviour>> behaviours;
    std::vector<AnimatorStateTransition> transitions;
    /// Filled in by `AddLayer`: hashes of the name, of "<layer>.<name>" and of the tag, and the clip's
    /// slot index (-1 without a clip).
    int32_t nameHash = 0;
    int32_t fullPathHash = 0;
    int32_t tagHash = 0;
    int32_t slot = -1;
};

/// A layer: its states, the default one (empty: the first) and the any-state transitions, which are
/// tried before the current state's own.
struct AnimatorControllerLayer {
    std::string name;
    /// Layer 0 always plays at weight 1.
    float defaultWeight = 1.0f;
    std::string defaultState;
    std::vector<AnimatorState> states;
    std::vector<AnimatorStateTransition> anyStateTransitions;
    /// Filled in by `AddLayer`.
    int32_t defaultStateIndex = 0;
};

/// What is wrong in a layer definition, and where: `state` indexes the layer's states (-1: the layer
/// itself, or its any-state list when `anyState`), then `transition` and `condition` (-1: none).
struct AnimatorControllerProblem {
    enum class Item {
        LayerName,
        States,
        DefaultState,
        StateName,
        StateSpeed,
        Clip,
        Behaviour,
        Destination,
        Timing,
        ConditionParameter,
        ConditionMode
    };
    Item item = Item::LayerName;
    int32_t state = -1;
    bool anyState = false;
    int32_t transition = -1;
    int32_t condition = -1;
    std::string message;
};

/// A state machine asset. Build it in order: parameters and clips, then layers (each checked as it is
/// added); animators copy what they need when the controller is assigned.
class AnimatorController final : public RuntimeAnimatorController {
    ENGINE_TYPE(AnimatorController, RuntimeAnimatorController, "Engine.AnimatorController")

public:
    AnimatorController() = default;

    /// Adds a parameter (its hash filled in); an empty or repeated name raises `ArgumentError`.
    void AddParameter(AnimatorControllerParameter parameter);
    void AddParameter(std::string name, AnimatorControllerParameterType type);
    const std::vector<AnimatorControllerParameter>& get_parameters() const noexcept { return parameters_; }
    /// Index of the parameter named `name` (or whose name hash is `nameHash`); -1 when none.
    int32_t FindParameter(std::string_view name) const noexcept;
    int32_t FindParameter(int32_t nameHash) const noexcept;

    /// Adds a clip to the library (states name clips by the clip's name); null or a repeated name raises
    /// `ArgumentError`.
    void AddClip(Ref<AnimationClip> clip);
    const std::vector<Ref<AnimationClip>>& get_clipLibrary() const noexcept { return library_; }

    /// The first problem of `layer` as `AddLayer` would see it, or none.
    std::optional<AnimatorControllerProblem> CheckLayer(const AnimatorControllerLayer& layer) const;
    /// Adds a layer, filling in its indices and hashes; a layer `CheckLayer` finds fault with raises
    /// `ArgumentError` with the problem's message (which names the layer and the state).
    void AddLayer(AnimatorControllerLayer layer);
    const std::vector<AnimatorControllerLayer>& get_layers() const noexcept { return layers_; }

    /// Clip slots: the library clips the states name, in (layer, state) order of first use.
    int32_t get_slotCount() const noexcept { return static_cast<int32_t>(slots_.size()); }
    /// The library clip of `slot`; null when out of range.
    Ref<AnimationClip> GetSlotClip(int32_t slot) const;
    /// The slot whose clip is named `clipName`, or -1.
    int32_t FindSlot(std::string_view clipName) const;

    Ref<AnimatorController> GetGraph() const override;
    Ref<AnimationClip> ResolveClip(int32_t slot) const override { return GetSlotClip(slot); }

private:
    int32_t FindClip(std::string_view name) const;

    std::vector<AnimatorControllerParameter> parameters_;
    std::vector<Ref<AnimationClip>> library_;
    std::vector<AnimatorControllerLayer> layers_;
    std::vector<int32_t> slots_;  // library indices
};

}  // namespace engine
