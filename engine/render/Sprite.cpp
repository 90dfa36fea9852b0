// Sprites over textures.
#include "engine/render/Sprite.h"

#include <cmath>

#include "engine/base/Exception.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Texture.h"

namespace engine {

// Ties each sprite to the render statistics for its lifetime and turns its pixel rectangle into
// what drawing needs: a local box in world units and texture coordinates. Create checks its input
// before it makes the object, so a refused call leaves no sprite behind. The box depends only on
// stored values, while the texture coordinates read the texture's size on each call.
Sprite::Sprite() {
    RenderStats::Track(RenderResource::Sprite, this);
}

Sprite::~Sprite() {
    RenderStats::Untrack(RenderResource::Sprite, this);
}

Ref<Sprite> Sprite::Create(Ref<Texture> texture, const Rect& rect, const Vector2& pivot,
                           float pixelsPerUnit) {
    if (!texture) {
        throw ArgumentNullError("Sprite::Create: the texture is null");
    }
    const float w = static_cast<float>(texture->get_width());
    const float h = static_cast<float>(texture->get_height());
    // The comparisons are negated so that NaN, which fails every comparison, is refused too.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || !(rect.x >= 0.0f) || !(rect.y >= 0.0f) ||
        rect.x + rect.width > w || rect.y + rect.height > h) {
        throw ArgumentError("Sprite::Create: the rectangle lies outside the texture or is empty");
    }
    // Infinity passes the test for a positive scale, so finiteness is checked separately.
    if (!(pixelsPerUnit > 0.0f) || !std::isfinite(pixelsPerUnit) || !std::isfinite(pivot.x) ||
        !std::isfinite(pivot.y)) {
        throw ArgumentError("Sprite::Create: pixels per unit must be positive and the pivot finite");
    }
    Ref<Sprite> sprite = NewObject<Sprite>();
    sprite->texture_ = texture;
    sprite->rect_ = rect;
    sprite->pivot_ = pivot;
    sprite->pixelsPerUnit_ = pixelsPerUnit;
    return sprite;
}

Bounds Sprite::get_bounds() const noexcept {
    const Vector3 size(rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_, 0.0f);
    // A 200 x 100 pixel rectangle at 100 pixels per unit with pivot (0, 0.5) has size (2, 1) and
    // centre (1, 0), so it spans x from 0 to 2.
    const Vector3 center((0.5f - pivot_.x) * size.x, (0.5f - pivot_.y) * size.y, 0.0f);
    return Bounds(center, size);
}

Vector2 Sprite::GetUvMin() const {
    const Texture* texture = texture_.Get();
    // Without a texture this corner and the one in GetUvMax span the full 0 to 1 range, and no
    // size is divided by.
    if (texture == nullptr) {
        return Vector2::zero;
    }
    return Vector2(rect_.x / static_cast<float>(texture->get_width()),
                   rect_.y / static_cast<float>(texture->get_height()));
}

Vector2 Sprite::GetUvMax() const {
    const Texture* texture = texture_.Get();
    if (texture == nullptr) {
        return Vector2::one;
    }
    return Vector2((rect_.x + rect_.width) / static_cast<float>(texture->get_width()),
                   (rect_.y + rect_.height) / static_cast<float>(texture->get_height()));
}

}  // namespace engine
