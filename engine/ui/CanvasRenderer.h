// CanvasRenderer: what a UI graphic's drawing multiplies in beside the graphic's own colour.
#pragma once

#include "engine/math/Color.h"
#include "engine/object/Component.h"

namespace engine {

/// The tint selectable transitions set (`SetColor`) and an alpha; both multiply the graphic's vertex
/// colours when it is drawn. Neither is stored in files.
class CanvasRenderer final : public Component {
    ENGINE_TYPE(CanvasRenderer, Component, "Engine.CanvasRenderer")

public:
    CanvasRenderer() = default;

    float get_alpha() const noexcept { return alpha_; }
    void set_alpha(float value) noexcept { alpha_ = value; }
    float GetAlpha() const noexcept { return alpha_; }
    void SetAlpha(float value) noexcept { alpha_ = value; }
    const Color& GetColor() const noexcept { return color_; }
    void SetColor(const Color& value) noexcept { color_ = value; }

private:
    float alpha_ = 1.0f;
    Color color_ = Color::white;
};

}  // namespace engine
