// Image: a sprite (or a flat colour) filling a UI rectangle, whole or nine-sliced.
#pragma once

#include "engine/base/EnumTable.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Sprite;

/// How the sprite fills the rectangle: stretched whole, or sliced by its border (the corners keep their
/// size, the edges and centre stretch).
ENUM_TABLE(ImageType, (Simple, 0), (Sliced, 1))

/// Without a sprite it draws its colour over the rectangle. Sprite borders and sizes convert to canvas
/// units at 100 sprite pixels per unit (a sprite of 100 pixels per unit: one pixel per unit).
class Image : public Graphic {
    ENGINE_TYPE(Image, Graphic, "Engine.Image")

public:
    Image() = default;

    Ref<Sprite> get_sprite() const noexcept { return sprite_; }
    void set_sprite(Ref<Sprite> value);
    /// Shown instead of `sprite` while set (selectables' sprite swaps); never stored.
    Ref<Sprite> get_overrideSprite() const noexcept { return overrideSprite_ ? overrideSprite_ : sprite_; }
    void set_overrideSprite(Ref<Sprite> value);
    ImageType get_type() const noexcept { return type_; }
    void set_type(ImageType value);
    /// Simple images: the sprite keeps its aspect, centred on the pivot inside the rectangle.
    bool get_preserveAspect() const noexcept { return preserveAspect_; }
    void set_preserveAspect(bool value);
    /// Sliced images: whether the centre is drawn.
    bool get_fillCenter() const noexcept { return fillCenter_; }
    void set_fillCenter(bool value);

    /// The sprite's size in canvas units, as a fixed size (anchors collapsed onto `anchorMin`).
    void SetNativeSize();
    Ref<Texture> get_mainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;

private:
    static void Reflect(Reflector<Image>& v);

    Ref<Sprite> sprite_;
    Ref<Sprite> overrideSprite_;
    ImageType type_ = ImageType::Simple;
    bool preserveAspect_ = false;
    bool fillCenter_ = true;
};

}  // namespace engine
