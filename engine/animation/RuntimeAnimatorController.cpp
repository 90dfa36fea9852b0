// Clip lists and unknown-parameter bookkeeping shared by controllers and overrides.
#include "engine/animation/RuntimeAnimatorController.h"

#include "engine/animation/AnimatorController.h"

namespace engine {

// Lists the clips a controller or override plays by walking the slots of its graph and asking the
// virtual `ResolveClip` for each, so entry i belongs to slot i; without a graph the list is empty.
std::vector<Ref<AnimationClip>> RuntimeAnimatorController::get_animationClips() const {
    std::vector<Ref<AnimationClip>> clips;
    const Ref<AnimatorController> graph = GetGraph();
    if (!graph) {
        return clips;
    }
    const int32_t count = graph->get_slotCount();
    clips.reserve(static_cast<size_t>(count));
    for (int32_t slot = 0; slot < count; ++slot) {
        clips.push_back(ResolveClip(slot));
    }
    return clips;
}

bool RuntimeAnimatorController::NoteUnknownParameter(const std::string& name) const {
    // `insert` reports true only when the name was not yet in the set, so one call both tests and
    // records it.
    return reportedParameters_.insert(name).second;
}

}  // namespace engine
