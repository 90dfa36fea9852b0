// Building a controller: parameters, the clip library, layers checked as they are added, clip slots.
#include "engine/animation/AnimatorController.h"

#include <cmath>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/Animator.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/base/Exception.h"

namespace engine {
namespace {

using Problem = AnimatorControllerProblem;
using Item = AnimatorControllerProblem::Item;

// Keeps a controller as lists that refer to one another by index: parameters, library clips,
// layers and clip slots. CheckLayer tests a layer against what has been added so far, and AddLayer
// throws on its first problem or else turns names into indices and hashes and stores the layer.
// Parameters and clips must therefore be in place before a layer that names them. The lists only
// grow in this code, so an index handed out earlier keeps its meaning.
bool ModeFits(AnimatorConditionMode mode, AnimatorControllerParameterType type) {
    switch (mode) {
        case AnimatorConditionMode::If:
        case AnimatorConditionMode::IfNot:
            return type == AnimatorControllerParameterType::Bool ||
                   type == AnimatorControllerParameterType::Trigger;
        case AnimatorConditionMode::Greater:
        case AnimatorConditionMode::Less:
            return type == AnimatorControllerParameterType::Float ||
                   type == AnimatorControllerParameterType::Int;
        case AnimatorConditionMode::Equals:
        case AnimatorConditionMode::NotEqual:
            return type == AnimatorControllerParameterType::Int;
    }
    return false;
}

int32_t FindState(const AnimatorControllerLayer& layer, std::string_view name) {
    for (size_t i = 0; i < layer.states.size(); ++i) {
        if (layer.states[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

}  // namespace

void AnimatorController::AddParameter(AnimatorControllerParameter parameter) {
    if (parameter.name.empty()) {
        throw ArgumentError("AnimatorController::AddParameter: a parameter needs a name");
    }
    // Tested before the list is touched, so a refused parameter leaves the controller as it was.
    if (FindParameter(std::string_view(parameter.name)) >= 0) {
        throw ArgumentError("AnimatorController::AddParameter: '" + parameter.name + "' is declared twice");
    }
    // Computed from the name here, so a hash already in the argument is overwritten.
    parameter.nameHash = Animator::StringToHash(parameter.name);
    parameters_.push_back(std::move(parameter));
}

void AnimatorController::AddParameter(std::string name, AnimatorControllerParameterType type) {
    AnimatorControllerParameter parameter;
    parameter.name = std::move(name);
    parameter.type = type;
    AddParameter(std::move(parameter));
}

int32_t AnimatorController::FindParameter(std::string_view name) const noexcept {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].name == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

int32_t AnimatorController::FindParameter(int32_t nameHash) const noexcept {
    for (size_t i = 0; i < parameters_.size(); ++i) {
        if (parameters_[i].nameHash == nameHash) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

void AnimatorController::AddClip(Ref<AnimationClip> clip) {
    if (!clip) {
        throw ArgumentError("AnimatorController::AddClip: the clip is null");
    }
    // States refer to clips by name, and FindClip would never reach the second of two clips with
    // one name.
    if (FindClip(clip->get_name()) >= 0) {
        throw ArgumentError("AnimatorController::AddClip: the library already has a clip '" +
                            clip->get_name() + "'");
    }
    library_.push_back(std::move(clip));
}

// Compares the names the clips have at the time of the call. The result is a library index, the
// number that slots_ stores.
int32_t AnimatorController::FindClip(std::string_view name) const {
    for (size_t i = 0; i < library_.size(); ++i) {
        if (library_[i] && library_[i]->get_name() == name) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Stops at the first failure, in a fixed order: the layer itself, then all state names, then each
// state with its transitions, and last the any-state transitions. Neither the controller nor the
// layer is changed.
std::optional<AnimatorControllerProblem> AnimatorController::CheckLayer(
    const AnimatorControllerLayer& layer) const {
    const std::string where = "layer '" + layer.name + "'";
    if (layer.name.empty()) {
        return Problem{Item::LayerName, -1, false, -1, -1, "a layer needs a name"};
    }
    // The layer name is the first part of a state's full path, so two layers of one name could
    // give two states the same fullPathHash.
    for (const AnimatorControllerLayer& other : layers_) {
        if (other.name == layer.name) {
            return Problem{Item::LayerName, -1, false, -1, -1, where + " is declared twice"};
        }
    }
    if (layer.states.empty()) {
        return Problem{Item::States, -1, false, -1, -1, where + " has no states"};
    }
    // An empty default means the state at index 0, which exists because an empty state list was
    // refused just above.
    if (!layer.defaultState.empty() && FindState(layer, layer.defaultState) < 0) {
        return Problem{
            Item::DefaultState,
            -1,
            false,
            -1,
            -1,
            where + ": the default state '" + layer.defaultState + "' is not a state of the layer"};
    }

    // Serves both a state's own transitions and the any-state list. state and anyState are copied
    // into the Problem so that its position points into the right list.
    const auto checkTransitions = [&](const std::vector<AnimatorStateTransition>& transitions, int32_t state,
                                      bool anyState, const std::string& owner) -> std::optional<Problem> {
        for (size_t t = 0; t < transitions.size(); ++t) {
            const AnimatorStateTransition& transition = transitions[t];
            const auto index = static_cast<int32_t>(t);
            // This runs after all state names were found non-empty, so an empty destination fails
            // here too.
            if (FindState(layer, transition.destinationState) < 0) {
                return Problem{Item::Destination,
                               state,
                               anyState,
                               index,
                               -1,
                               owner + ": transition to unknown state '" + transition.destinationState + "'"};
            }
            // Both times are tested even when hasExitTime is false. The duration needs isfinite as
            // well as the comparison, since NaN < 0 is false and would pass.
            if (!std::isfinite(transition.exitTime) || !std::isfinite(transition.duration) ||
                transition.duration < 0.0f) {
                return Problem{Item::Timing,
                               state,
                               anyState,
                               index,
                               -1,
                               owner + ": the transition to '" + transition.destinationState +
                                   "' needs a finite exit time and a finite, non-negative duration"};
            }
            for (size_t c = 0; c < transition.conditions.size(); ++c) {
                const AnimatorCondition& condition = transition.conditions[c];
                const int32_t parameter = FindParameter(std::string_view(condition.parameter));
                if (parameter < 0) {
                    return Problem{
                        Item::ConditionParameter,
                        state,
                        anyState,
                        index,
                        static_cast<int32_t>(c),
                        owner + ": condition on undeclared parameter '" + condition.parameter + "'"};
                }
                const AnimatorControllerParameterType type = parameters_[static_cast<size_t>(parameter)].type;
                // For example, Greater on a Bool parameter is refused, as is Equals on a Float,
                // while If accepts a Trigger.
                if (!ModeFits(condition.mode, type)) {
                    return Problem{Item::ConditionMode,
                                   state,
                                   anyState,
                                   index,
                                   static_cast<int32_t>(c),
                                   owner + ": condition '" + EnumName(condition.mode) +
                                       "' does not fit the " + EnumName(type) + " parameter '" +
                                       condition.parameter + "'"};
                }
            }
        }
        return std::nullopt;
    };

    // A transition may name a state further down the list, so the names are all proven present and
    // unique before any transition is looked at.
    for (size_t s = 0; s < layer.states.size(); ++s) {
        const AnimatorState& state = layer.states[s];
        const auto index = static_cast<int32_t>(s);
        if (state.name.empty()) {
            return Problem{Item::StateName, index, false, -1, -1, where + ": a state needs a name"};
        }
        // FindState gives the first match, so a repeat is caught at its later copy: with Idle at 0
        // and 2, index 2 gets 0 back.
        if (FindState(layer, state.name) != index) {
            return Problem{Item::StateName,
                           index,
                           false,
                           -1,
                           -1,
                           where + ", state '" + state.name + "' is declared twice"};
        }
    }
    for (size_t s = 0; s < layer.states.size(); ++s) {
        const AnimatorState& state = layer.states[s];
        const auto index = static_cast<int32_t>(s);
        const std::string owner = where + ", state '" + state.name + "'";
        if (!std::isfinite(state.speed)) {
            return Problem{Item::StateSpeed, index, false, -1, -1, owner + ": the speed must be finite"};
        }
        // An empty clip name is valid and leaves the state without a slot. A named clip must
        // already be in the library, since AddLayer stores its index without another test.
        if (!state.clip.empty() && FindClip(state.clip) < 0) {
            return Problem{Item::Clip, index, false,
                           -1,         -1,    owner + ": the clip library has no clip '" + state.clip + "'"};
        }
        for (const Ref<StateMachineBehaviour>& behaviour : state.behaviours) {
            if (!behaviour) {
                return Problem{Item::Behaviour, index, false, -1, -1, owner + ": a state behaviour is null"};
            }
        }
        if (auto problem = checkTransitions(state.transitions, index, false, owner)) {
            return problem;
        }
    }
    return checkTransitions(layer.anyStateTransitions, -1, true, where + ", any state");
}

// Works on its own copy of the layer. The refusal comes before slots_ or layers_ is changed, so a
// refused layer leaves no trace.
void AnimatorController::AddLayer(AnimatorControllerLayer layer) {
    if (auto problem = CheckLayer(layer)) {
        throw ArgumentError("AnimatorController::AddLayer: " + problem->message);
    }
    // CheckLayer has already found each of these names, so no lookup here gives -1.
    const auto resolve = [&](std::vector<AnimatorStateTransition>& transitions) {
        for (AnimatorStateTransition& transition : transitions) {
            transition.destinationIndex = FindState(layer, transition.destinationState);
            for (AnimatorCondition& condition : transition.conditions) {
                condition.parameterIndex = FindParameter(std::string_view(condition.parameter));
            }
        }
    };
    layer.defaultStateIndex = layer.defaultState.empty() ? 0 : FindState(layer, layer.defaultState);
    for (AnimatorState& state : layer.states) {
        state.nameHash = Animator::StringToHash(state.name);
        state.fullPathHash = Animator::StringToHash(layer.name + "." + state.name);
        state.tagHash = Animator::StringToHash(state.tag);
        // Reset first, because the search below runs only while the slot is negative, and a value
        // brought in by the caller would cut it short.
        state.slot = -1;
        if (!state.clip.empty()) {
            const int32_t clip = FindClip(state.clip);
            // States that play the same clip share a slot, across layers as well, since slots_
            // belongs to the controller. With slots_ holding 5 and 3, a clip at library index 3
            // gets slot 1, while one at index 7 is appended as slot 2.
            for (size_t slot = 0; slot < slots_.size() && state.slot < 0; ++slot) {
                if (slots_[slot] == clip) {
                    state.slot = static_cast<int32_t>(slot);
                }
            }
            if (state.slot < 0) {
                state.slot = static_cast<int32_t>(slots_.size());
                slots_.push_back(clip);
            }
        }
        resolve(state.transitions);
    }
    resolve(layer.anyStateTransitions);
    layers_.push_back(std::move(layer));
}

Ref<AnimationClip> AnimatorController::GetSlotClip(int32_t slot) const {
    // A state without a clip has slot -1, which ends here as a null clip.
    if (slot < 0 || static_cast<size_t>(slot) >= slots_.size()) {
        return Ref<AnimationClip>();
    }
    return library_[static_cast<size_t>(slots_[static_cast<size_t>(slot)])];
}

int32_t AnimatorController::FindSlot(std::string_view clipName) const {
    const int32_t clip = FindClip(clipName);
    for (size_t slot = 0; slot < slots_.size(); ++slot) {
        // A clip that is in the library but played by no state has no slot, so its name gives -1
        // just as an unknown name does.
        if (slots_[slot] == clip && clip >= 0) {
            return static_cast<int32_t>(slot);
        }
    }
    return -1;
}

// Ends the chain of GetGraph calls that override controllers pass to their base. The caller gets a
// mutable handle to this same controller, not a copy.
Ref<AnimatorController> AnimatorController::GetGraph() const {
    return Ref<AnimatorController>(const_cast<AnimatorController*>(this));
}

}  // namespace engine
