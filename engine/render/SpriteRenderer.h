// SpriteRenderer: draws a sprite as a quad around its pivot, tinted, optionally mirrored.
#pragma once

#include "engine/math/Color.h"
#include "engine/render/Renderer.h"

namespace engine {

class Sprite;

/// Without a material of its own it draws with the built-in sprite material (`Sprites/Default`).
class SpriteRenderer final : public Renderer {
    ENGINE_TYPE(SpriteRenderer, Renderer, "Engine.SpriteRenderer")

public:
    SpriteRenderer() = default;

    Ref<Sprite> get_sprite() const noexcept { return sprite_; }
    void set_sprite(Ref<Sprite> value) noexcept { sprite_ = value; }
    /// Multiplies the sprite's pixels (vertex colour).
    const Color& get_color() const noexcept { return color_; }
    void set_color(const Color& value) noexcept { color_ = value; }
    bool get_flipX() const noexcept { return flipX_; }
    void set_flipX(bool value) noexcept { flipX_ = value; }
    bool get_flipY() const noexcept { return flipY_; }
    void set_flipY(bool value) noexcept { flipY_ = value; }

    Ref<Material> get_sharedMaterial() const override;
    /// The sprite's box through the transform (mirrored with the flips); a point at the position without
    /// a sprite.
    Bounds get_bounds() const override;
    void Render(DrawContext& draw) override;

    /// The process-wide default sprite material.
    static Ref<Material> GetDefaultMaterial();

private:
    static void Reflect(Reflector<SpriteRenderer>& v);

    Ref<Sprite> sprite_;
    Color color_ = Color::white;
    bool flipX_ = false;
    bool flipY_ = false;
};

}  // namespace engine
