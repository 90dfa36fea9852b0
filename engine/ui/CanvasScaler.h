// CanvasScaler: the scale factor of its object's root canvas.
#pragma once

#include "engine/base/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/object/MonoBehaviour.h"

namespace engine {

/// How the scale factor is chosen.
ENUM_TABLE(ScaleMode, (ConstantPixelSize, 0), (ScaleWithScreenSize, 1))

/// While enabled beside a root canvas: `ConstantPixelSize` gives `scaleFactor`; `ScaleWithScreenSize`
/// scales the reference resolution to the screen, blending the width and height ratios in log space by
/// `matchWidthOrHeight` (0 width, 1 height).
class CanvasScaler final : public MonoBehaviour {
    ENGINE_TYPE(CanvasScaler, MonoBehaviour, "Engine.CanvasScaler")

public:
    CanvasScaler() = default;

    ScaleMode get_uiScaleMode() const noexcept { return uiScaleMode_; }
    void set_uiScaleMode(ScaleMode value) noexcept { uiScaleMode_ = value; }
    float get_scaleFactor() const noexcept { return scaleFactor_; }
    void set_scaleFactor(float value) noexcept { scaleFactor_ = value; }
    const Vector2& get_referenceResolution() const noexcept { return referenceResolution_; }
    void set_referenceResolution(const Vector2& value) noexcept { referenceResolution_ = value; }
    float get_matchWidthOrHeight() const noexcept { return matchWidthOrHeight_; }
    void set_matchWidthOrHeight(float value) noexcept { matchWidthOrHeight_ = value; }

    /// The factor for a screen of `width` x `height` pixels (1 for a non-positive or non-finite result).
    float ScaleFactorFor(float width, float height) const;

private:
    static void Reflect(Reflector<CanvasScaler>& v);

    ScaleMode uiScaleMode_ = ScaleMode::ConstantPixelSize;
    float scaleFactor_ = 1.0f;
    Vector2 referenceResolution_{1920.0f, 1080.0f};
    float matchWidthOrHeight_ = 0.0f;
};

}  // namespace engine
