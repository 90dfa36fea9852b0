// Sprite quads.
#include "engine/render/SpriteRenderer.h"

#include <array>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/object/Reflector.h"
#include "engine/object/Transform.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"

namespace engine {
namespace {

// Draws a sprite as one textured quad and shares a lazily made default material among renderers
// that have none of their own. The corners come from the sprite's box and the flips, and both the
// bounds and the drawing use them, so the two agree on a mirrored sprite. Render pairs those
// corners with the sprite's texture coordinates and hands the quad, tint and texture to the draw
// context. The material in this static lasts until the registered reset drops it, after which the
// next request makes a new one.
Ref<Material>& DefaultMaterial() {
    static Ref<Material> material;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.spritematerial", [] { DefaultMaterial() = nullptr; });
        return true;
    }();
    (void)registered;
    return material;
}

// The sprite's local corners (bottom left, bottom right, top left, top right) after the flips.
std::array<Vector3, 4> LocalCorners(const Sprite& sprite, bool flipX, bool flipY) {
    const Bounds box = sprite.get_bounds();
    float x0 = box.get_min().x;
    float x1 = box.get_max().x;
    float y0 = box.get_min().y;
    float y1 = box.get_max().y;
    // Negating mirrors about the pivot, which is the local origin, not about the middle of the
    // box. A box from -0.5 to 1.5 becomes 0.5 to -1.5: x0 then exceeds x1, and the corners keep
    // their order so the image turns with them.
    if (flipX) {
        x0 = -x0;
        x1 = -x1;
    }
    if (flipY) {
        y0 = -y0;
        y1 = -y1;
    }
    return {Vector3(x0, y0, 0.0f), Vector3(x1, y0, 0.0f), Vector3(x0, y1, 0.0f), Vector3(x1, y1, 0.0f)};
}

}  // namespace

void SpriteRenderer::Reflect(Reflector<SpriteRenderer>& v) {
    v.field("sprite", &SpriteRenderer::sprite_)
        .field("color", &SpriteRenderer::color_)
        .field("flipX", &SpriteRenderer::flipX_)
        .field("flipY", &SpriteRenderer::flipY_);
}

Ref<Material> SpriteRenderer::GetDefaultMaterial() {
    // Held by reference, so the assignment below fills the shared static and later calls return
    // the same material.
    Ref<Material>& material = DefaultMaterial();
    if (!material) {
        material = NewObject<Material>(Shader::Find(BuiltinShaders::kSpriteDefault));
        material->set_name("Sprites-Default");
    }
    return material;
}

Ref<Material> SpriteRenderer::get_sharedMaterial() const {
    Ref<Material> own = Renderer::get_sharedMaterial();
    return own ? own : GetDefaultMaterial();
}

Bounds SpriteRenderer::get_bounds() const {
    const Sprite* sprite = sprite_.Get();
    if (sprite == nullptr) {
        // With no sprite there are no corners to transform, so the base class decides the bounds.
        return Renderer::get_bounds();
    }
    return WorldBoundsOf(LocalCorners(*sprite, flipX_, flipY_));
}

void SpriteRenderer::Render(DrawContext& draw) {
    Sprite* sprite = sprite_.Get();
    const Ref<Material> material = get_sharedMaterial();
    // A sprite can outlast its texture reference, so the texture is tested here as well as the
    // sprite.
    if (sprite == nullptr || !material || !sprite->get_texture()) {
        return;
    }
    const std::array<Vector3, 4> corners = LocalCorners(*sprite, flipX_, flipY_);
    const Vector2 uvMin = sprite->GetUvMin();
    const Vector2 uvMax = sprite->GetUvMax();
    // Same order as the corners. The coordinates ignore the flips, because the moved corners
    // already mirror the image.
    const std::array<Vector2, 4> uv = {Vector2(uvMin.x, uvMin.y), Vector2(uvMax.x, uvMin.y),
                                       Vector2(uvMin.x, uvMax.y), Vector2(uvMax.x, uvMax.y)};
    // Both windings: sprites are seen from either side and their shaders cull nothing.
    static constexpr std::array<int32_t, 6> kTriangles = {0, 2, 1, 2, 3, 1};
    // The sprite's texture travels in a sheet of its own, so the material, which other renderers
    // may share, is not modified.
    PropertySheet values;
    values.SetTexture(Material::kMainTex, sprite->get_texture());
    MeshData mesh;
    mesh.vertices = corners;
    mesh.uv = uv;
    mesh.triangles = kTriangles;
    mesh.tint = color_;
    // A null block tells the draw that this renderer has no property overrides.
    draw.DrawMesh(mesh, get_transform()->get_localToWorldMatrix(), *material,
                  HasPropertyBlock() ? &get_propertyBlock().get_values() : nullptr, &values);
}

}  // namespace engine
