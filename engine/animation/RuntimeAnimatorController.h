// RuntimeAnimatorController: what an animator plays: a controller, or an override of one.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Object.h"

namespace engine {

class AnimationClip;
class AnimatorController;

/// The base of assignable controllers: a state machine (the graph) and the clip each of its slots plays.
class RuntimeAnimatorController : public Object {
    ENGINE_TYPE(RuntimeAnimatorController, Object, "Engine.RuntimeAnimatorController")

public:
    /// The state machine played: the controller itself, or the root of an override's base chain; null
    /// when an override has no base.
    virtual Ref<AnimatorController> GetGraph() const = 0;
    /// The clip slot `slot` of the graph plays here (overrides applied); null when out of range.
    virtual Ref<AnimationClip> ResolveClip(int32_t slot) const = 0;
    /// The clip of every slot of the graph, in slot order, overrides applied.
    std::vector<Ref<AnimationClip>> get_animationClips() const;

    /// True the first time `name` is reported for this controller (one debug line per controller and
    /// unknown parameter name).
    bool NoteUnknownParameter(const std::string& name) const;

protected:
    RuntimeAnimatorController() = default;

private:
    mutable std::set<std::string> reportedParameters_;
};

}  // namespace engine
