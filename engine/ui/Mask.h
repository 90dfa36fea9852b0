// Mask: clips a UI subtree to a rectangle.
#pragma once

#include "engine/object/MonoBehaviour.h"
#include "engine/ui/RectTransform.h"

namespace engine {

/// While enabled on an active object, what lies below it is drawn only inside its rectangle (as the
/// screen sees it: the bounding box of its corners) and hit only there; masks below masks clip to both.
/// `showMaskGraphic` off hides the graphics on the mask's own object.
class Mask final : public MonoBehaviour {
    ENGINE_TYPE(Mask, MonoBehaviour, "Engine.Mask")
    REQUIRE_COMPONENT(RectTransform)

public:
    Mask() = default;

    bool get_showMaskGraphic() const noexcept { return showMaskGraphic_; }
    void set_showMaskGraphic(bool value) noexcept { showMaskGraphic_ = value; }
    Ref<RectTransform> get_rectTransform() const { return get_transform().As<RectTransform>(); }

private:
    static void Reflect(Reflector<Mask>& v);

    bool showMaskGraphic_ = true;
};

}  // namespace engine
