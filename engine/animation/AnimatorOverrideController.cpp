// Slot overrides over a base controller's graph.
#include "engine/animation/AnimatorOverrideController.h"

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/base/Exception.h"

namespace engine {

// Lays replacement clips over the slots of a base controller. The graph, and with it the slot
// names and numbers, comes from the plain controller at the end of the base chain, while clips are
// looked up here first and then handed down link by link. Overrides are stored by slot number, so
// they are cleared whenever the base is set.
AnimatorOverrideController::AnimatorOverrideController(Ref<RuntimeAnimatorController> controller) {
    set_runtimeAnimatorController(std::move(controller));
}

void AnimatorOverrideController::set_runtimeAnimatorController(Ref<RuntimeAnimatorController> value) {
    // Walks the whole chain, not just the direct base, so a loop through several overrides is
    // refused too; GetGraph and ResolveClip follow base_ and would otherwise recurse without end.
    // The throw comes before any member is changed.
    for (Ref<RuntimeAnimatorController> link = value; link;) {
        if (link.Get() == this) {
            throw ArgumentError("AnimatorOverrideController: '" + get_name() + "' cannot be its own base");
        }
        const Ref<AnimatorOverrideController> next = link.As<AnimatorOverrideController>();
        link = next ? next->base_ : Ref<RuntimeAnimatorController>();
    }
    base_ = std::move(value);
    overrides_.clear();
}

int32_t AnimatorOverrideController::get_overridesCount() const {
    const Ref<AnimatorController> graph = GetGraph();
    return graph ? graph->get_slotCount() : 0;
}

void AnimatorOverrideController::GetOverrides(std::vector<ClipPair>& overrides) const {
    overrides.clear();
    const Ref<AnimatorController> graph = GetGraph();
    if (!graph) {
        return;
    }
    for (int32_t slot = 0; slot < graph->get_slotCount(); ++slot) {
        overrides.emplace_back(graph->GetSlotClip(slot), ResolveClip(slot));
    }
}

Ref<AnimationClip> AnimatorOverrideController::operator[](std::string_view clipName) const {
    const Ref<AnimatorController> graph = GetGraph();
    // An unknown name becomes slot -1, which ResolveClip passes down the chain until the plain
    // controller returns null.
    return graph ? ResolveClip(graph->FindSlot(clipName)) : Ref<AnimationClip>();
}

void AnimatorOverrideController::SetClip(std::string_view clipName, Ref<AnimationClip> clip) {
    const Ref<AnimatorController> graph = GetGraph();
    const int32_t slot = graph ? graph->FindSlot(clipName) : -1;
    if (slot < 0) {
        return;
    }
    // Grows only as far as needed: setting slot 4 in an empty list makes five entries, the first
    // four null.
    if (overrides_.size() <= static_cast<size_t>(slot)) {
        overrides_.resize(static_cast<size_t>(slot) + 1);
    }
    overrides_[static_cast<size_t>(slot)] = std::move(clip);
}

Ref<AnimatorController> AnimatorOverrideController::GetGraph() const {
    return base_ ? base_->GetGraph() : Ref<AnimatorController>();
}

Ref<AnimationClip> AnimatorOverrideController::ResolveClip(int32_t slot) const {
    if (slot >= 0 && static_cast<size_t>(slot) < overrides_.size()) {
        if (const Ref<AnimationClip>& own = overrides_[static_cast<size_t>(slot)]) {
            return own;
        }
    }
    return base_ ? base_->ResolveClip(slot) : Ref<AnimationClip>();
}

}  // namespace engine
