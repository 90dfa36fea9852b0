// Sprite: a rectangle of a texture with a pivot and a pixels-per-unit scale.
#pragma once

#include "engine/math/Bounds.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Object.h"

namespace engine {

class Texture;

/// Counted by `RenderStats` (`RenderResource::Sprite`). Any texture can be the source, a render texture
/// too (it is sampled as it is at each draw).
class Sprite final : public Object {
    ENGINE_TYPE(Sprite, Object, "Engine.Sprite")

public:
    Sprite();
    ~Sprite() override;

    /// A sprite of `rect` (pixels from the bottom left) of `texture`, `pivot` normalised in the rectangle,
    /// `pixelsPerUnit` pixels per world unit. A null texture raises `ArgumentNullError`; a rectangle
    /// outside the texture or empty, or a non-positive or non-finite scale, raise `ArgumentError`.
    static Ref<Sprite> Create(Ref<Texture> texture, const Rect& rect, const Vector2& pivot,
                              float pixelsPerUnit = 100.0f);

    Ref<Texture> get_texture() const noexcept { return texture_; }
    const Rect& get_rect() const noexcept { return rect_; }
    /// The pivot in pixels from the rectangle's corner.
    Vector2 get_pivot() const noexcept { return Vector2(pivot_.x * rect_.width, pivot_.y * rect_.height); }
    float get_pixelsPerUnit() const noexcept { return pixelsPerUnit_; }
    /// The local box: size = rect size / pixelsPerUnit, placed so the pivot is at the origin.
    Bounds get_bounds() const noexcept;
    /// The nine-slice border in pixels: left, bottom, right, top (sheets' "border"; zero by default).
    const Vector4& get_border() const noexcept { return border_; }
    void set_border(const Vector4& value) noexcept { border_ = value; }
    /// Texture coordinates of the rectangle's corners (min and max).
    Vector2 GetUvMin() const;
    Vector2 GetUvMax() const;

private:
    Ref<Texture> texture_;
    Rect rect_;
    Vector2 pivot_{0.5f, 0.5f};
    float pixelsPerUnit_ = 100.0f;
    Vector4 border_;
};

}  // namespace engine
