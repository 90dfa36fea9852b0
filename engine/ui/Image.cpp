// Image geometry: simple (optionally keeping the aspect) and nine-sliced quads.
#include "engine/ui/Image.h"

#include <algorithm>

#include "engine/object/Reflector.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Builds the quads that draw a sprite over a UI rectangle. The setters store a value and mark the
// graphic dirty; `OnPopulateMesh` later reads those fields and emits a flat rectangle, one
// textured quad or up to nine slices. It and `get_mainTexture` both go through
// `get_overrideSprite`, so the texture coordinates and the texture come from the same sprite.
constexpr float kReferencePixelsPerUnit = 100.0f;

// Canvas units per sprite pixel.
float UnitsPerPixel(const Sprite& sprite) {
    // A sprite of 100 pixels per unit gives 1 canvas unit per pixel, one of 50 gives 2, one of 200
    // gives 0.5.
    return kReferencePixelsPerUnit / sprite.get_pixelsPerUnit();
}

}  // namespace

void Image::Reflect(Reflector<Image>& v) {
    v.field("sprite", &Image::sprite_)
        .field("type", &Image::type_)
        .field("preserveAspect", &Image::preserveAspect_)
        .field("fillCenter", &Image::fillCenter_);
}

void Image::set_sprite(Ref<Sprite> value) {
    sprite_ = value;
    SetAllDirty();
}

// An empty reference ends the override, as `get_overrideSprite` then falls back to `sprite_`.
void Image::set_overrideSprite(Ref<Sprite> value) {
    overrideSprite_ = value;
    SetAllDirty();
}

void Image::set_type(ImageType value) {
    type_ = value;
    SetAllDirty();
}

void Image::set_preserveAspect(bool value) {
    preserveAspect_ = value;
    SetAllDirty();
}

void Image::set_fillCenter(bool value) {
    fillCenter_ = value;
    SetAllDirty();
}

Ref<Texture> Image::get_mainTexture() const {
    const Sprite* sprite = get_overrideSprite().Get();
    return sprite != nullptr ? sprite->get_texture() : Ref<Texture>();
}

void Image::SetNativeSize() {
    // Measures `sprite_` itself, so an active override does not affect the size.
    const Sprite* sprite = sprite_.Get();
    const Ref<RectTransform> rect = get_rectTransform();
    if (sprite == nullptr || !rect) {
        return;
    }
    const float scale = UnitsPerPixel(*sprite);
    // With both anchors on one point the parent's size adds nothing, and `sizeDelta` is the size
    // itself. A 64 by 32 sprite at 50 pixels per unit becomes 128 by 64.
    rect->set_anchorMax(rect->get_anchorMin());
    rect->set_sizeDelta(Vector2(sprite->get_rect().width * scale, sprite->get_rect().height * scale));
    SetAllDirty();
}

void Image::OnPopulateMesh(VertexHelper& mesh) {
    const Sprite* sprite = get_overrideSprite().Get();
    const Rect r = get_rectTransform()->get_rect();
    if (sprite == nullptr) {
        Graphic::OnPopulateMesh(mesh);
        return;
    }
    const Vector2 uvMin = sprite->GetUvMin();
    const Vector2 uvMax = sprite->GetUvMax();
    const Color& tint = get_color();
    const Vector4& border = sprite->get_border();
    const bool hasBorder = border.x > 0.0f || border.y > 0.0f || border.z > 0.0f || border.w > 0.0f;
    // A sliced image whose sprite has no border also ends here as one stretched quad, and
    // `preserveAspect_` is ignored for it.
    if (type_ == ImageType::Simple || !hasBorder) {
        Vector2 min = r.get_min();
        Vector2 max = r.get_max();
        const float spriteW = sprite->get_rect().width;
        const float spriteH = sprite->get_rect().height;
        if (type_ == ImageType::Simple && preserveAspect_ && spriteW > 0.0f && spriteH > 0.0f &&
            r.width > 0.0f && r.height > 0.0f) {
            const float spriteRatio = spriteW / spriteH;
            const float rectRatio = r.width / r.height;
            const Vector2 pivot = get_rectTransform()->get_pivot();
            // The sprite is relatively wider than the rectangle, so the width is kept and the
            // height reduced. A 200 by 100 sprite in a 100 by 100 rectangle gets height 50; a
            // pivot y of 0.5 leaves 25 below it, a pivot y of 0 puts it at the bottom.
            if (spriteRatio > rectRatio) {
                const float height = r.width / spriteRatio;
                min.y = r.y + (r.height - height) * pivot.y;
                max.y = min.y + height;
            } else {
                const float width = r.height * spriteRatio;
                min.x = r.x + (r.width - width) * pivot.x;
                max.x = min.x + width;
            }
        }
        mesh.AddRect(min, max, uvMin, uvMax, tint);
        return;
    }
    // Nine slices: the border in canvas units, shrunk proportionally when the rectangle is smaller.
    const float scale = UnitsPerPixel(*sprite);
    float left = border.x * scale;
    float bottom = border.y * scale;
    float right = border.z * scale;
    float top = border.w * scale;
    const float horizontal = left + right;
    // Borders of 30 and 10 in a width of 20 are halved to 15 and 5, which leaves no centre column.
    // Only positions shrink: the texture coordinates below keep the full border, so corners are
    // squeezed, not cropped.
    if (horizontal > r.width && horizontal > 0.0f) {
        const float shrink = std::max(r.width, 0.0f) / horizontal;
        left *= shrink;
        right *= shrink;
    }
    const float vertical = bottom + top;
    if (vertical > r.height && vertical > 0.0f) {
        const float shrink = std::max(r.height, 0.0f) / vertical;
        bottom *= shrink;
        top *= shrink;
    }
    const float texW = static_cast<float>(sprite->get_texture()->get_width());
    const float texH = static_cast<float>(sprite->get_texture()->get_height());
    const float xs[4] = {r.get_xMin(), r.get_xMin() + left, r.get_xMax() - right, r.get_xMax()};
    const float ys[4] = {r.get_yMin(), r.get_yMin() + bottom, r.get_yMax() - top, r.get_yMax()};
    // Border pixels are divided by the texture's size, not the sprite's, because the coordinates
    // span the whole texture: 16 pixels of a 256 wide texture are 0.0625.
    const float us[4] = {uvMin.x, uvMin.x + border.x / texW, uvMax.x - border.z / texW, uvMax.x};
    const float vs[4] = {uvMin.y, uvMin.y + border.y / texH, uvMax.y - border.w / texH, uvMax.y};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 3; ++x) {
            if (x == 1 && y == 1 && !fillCenter_) {
                continue;
            }
            // Drops cells without area, such as the left column when the left border is 0.
            if (xs[x + 1] <= xs[x] || ys[y + 1] <= ys[y]) {
                continue;
            }
            mesh.AddRect(Vector2(xs[x], ys[y]), Vector2(xs[x + 1], ys[y + 1]), Vector2(us[x], vs[y]),
                         Vector2(us[x + 1], vs[y + 1]), tint);
        }
    }
}

}  // namespace engine
