// CanvasGroup: what a subtree's groups add up to.
#include "engine/ui/CanvasGroup.h"

#include "engine/object/Reflector.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// Calls `visit` for every enabled group on `object` and its ancestors, nearest first, until it returns
// false.
template <typename F>
void ForEachGroup(const GameObject& object, const F& visit) {
    for (const Transform* at = object.get_transform().Get(); at != nullptr; at = at->get_parent().Get()) {
        for (const Ref<CanvasGroup>& group : at->get_gameObject()->GetComponents<CanvasGroup>()) {
            // The enabled test comes first, so a disabled group is not visited and cannot end the
            // walk.
            if (group->get_enabled() && !visit(*group)) {
                return;
            }
        }
    }
}

}  // namespace

void CanvasGroup::Reflect(Reflector<CanvasGroup>& v) {
    v.field("alpha", &CanvasGroup::alpha_)
        .field("interactable", &CanvasGroup::interactable_)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts_);
}

float CanvasGroup::AlphaOf(const GameObject& object) {
    float alpha = 1.0f;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        alpha *= group.alpha_;
        return true;
    });
    return alpha;
}

bool CanvasGroup::IsInteractable(const GameObject& object) {
    bool interactable = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        // Plain assignment is enough in place of a logical and: the same value is returned, so the
        // first false ends the walk and remains the result.
        interactable = group.interactable_;
        return interactable;
    });
    return interactable;
}

// Stops at the first group that lets hits through, as IsInteractable does. Canvas::CollectElements
// uses it for the groups above a canvas.
bool CanvasGroup::BlocksRaycasts(const GameObject& object) {
    bool blocks = true;
    ForEachGroup(object, [&](const CanvasGroup& group) {
        blocks = group.blocksRaycasts_;
        return blocks;
    });
    return blocks;
}

}  // namespace engine
