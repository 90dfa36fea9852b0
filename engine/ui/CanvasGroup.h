// CanvasGroup: alpha, interactivity and raycast blocking for a whole UI subtree.
#pragma once

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"

namespace engine {

/// While enabled on an active object: `alpha` multiplies every graphic below it (groups nest by
/// multiplying), `interactable` off makes every selectable below it not interactable, `blocksRaycasts`
/// off lets pointer hits pass through the graphics below it to whatever lies under them.
class CanvasGroup final : public Behaviour {
    ENGINE_TYPE(CanvasGroup, Behaviour, "Engine.CanvasGroup")

public:
    CanvasGroup() = default;

    float get_alpha() const noexcept { return alpha_; }
    void set_alpha(float value) noexcept { alpha_ = value; }
    bool get_interactable() const noexcept { return interactable_; }
    void set_interactable(bool value) noexcept { interactable_ = value; }
    bool get_blocksRaycasts() const noexcept { return blocksRaycasts_; }
    void set_blocksRaycasts(bool value) noexcept { blocksRaycasts_ = value; }

    /// The product of the alphas of the enabled groups on `object` and its ancestors.
    static float AlphaOf(const GameObject& object);
    /// False when an enabled group on `object` or an ancestor is not interactable.
    static bool IsInteractable(const GameObject& object);
    /// False when an enabled group on `object` or an ancestor does not block raycasts.
    static bool BlocksRaycasts(const GameObject& object);

private:
    static void Reflect(Reflector<CanvasGroup>& v);

    float alpha_ = 1.0f;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
};

}  // namespace engine
