// RawImage: any texture, or a part of it, filling a UI rectangle.
#pragma once

#include "engine/math/Rect.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Draws `uvRect` of `texture` (a render texture too, as it is at the draw) over the rectangle; without
/// a texture its colour.
class RawImage final : public Graphic {
    ENGINE_TYPE(RawImage, Graphic, "Engine.RawImage")

public:
    RawImage() = default;

    Ref<Texture> get_texture() const noexcept { return texture_; }
    void set_texture(Ref<Texture> value);
    /// Texture coordinates (0..1 from the bottom left) of the part shown.
    const Rect& get_uvRect() const noexcept { return uvRect_; }
    void set_uvRect(const Rect& value);

    Ref<Texture> get_mainTexture() const override { return texture_; }

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;

private:
    static void Reflect(Reflector<RawImage>& v);

    Ref<Texture> texture_;
    Rect uvRect_{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
