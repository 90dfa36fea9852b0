// Mesh drawing.
#include "engine/render/MeshRenderer.h"

#include <array>

#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Turns the text or mesh on the same object into a draw call, and into a world box. Both `Render`
// and `get_bounds` look for a `TextMesh` first and for a `MeshFilter` only without one, so the box
// describes what is drawn. Components are looked up on each call and nothing is cached here.
Bounds MeshRenderer::get_bounds() const {
    if (const Ref<TextMesh> text = GetComponent<TextMesh>()) {
        return WorldBoundsOf(text->GetLocalCorners());
    }
    const Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->get_mesh().Get() : nullptr;
    if (mesh == nullptr) {
        // Without a mesh there are no corners to transform, so the base class supplies the box.
        return Renderer::get_bounds();
    }
    const Vector3 lo = mesh->get_bounds().get_min();
    const Vector3 hi = mesh->get_bounds().get_max();
    std::array<Vector3, 8> corners;
    // Bits 0, 1 and 2 of the index choose the high or low x, y and z: corner 5 (binary 101) is
    // (hi.x, lo.y, hi.z). All eight are needed because a rotation can make any of them the
    // outermost.
    for (size_t corner = 0; corner < corners.size(); ++corner) {
        corners[corner] = Vector3((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                                  (corner & 4) != 0 ? hi.z : lo.z);
    }
    return WorldBoundsOf(corners);
}

void MeshRenderer::Render(DrawContext& draw) {
    if (const Ref<TextMesh> text = GetComponent<TextMesh>()) {
        RenderText(draw, *text);
        return;
    }
    const Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->get_mesh().Get() : nullptr;
    const Ref<Material> material = get_sharedMaterial();
    if (mesh == nullptr || !material) {
        return;
    }
    MeshData data;
    data.vertices = mesh->get_vertices();
    data.uv = mesh->get_uv();
    data.colors = mesh->get_colors();
    data.triangles = mesh->get_triangles();
    // The final null means the draw has no values of its own, so only the renderer's block can
    // override the material.
    draw.DrawMesh(data, get_transform()->get_localToWorldMatrix(), *material,
                  HasPropertyBlock() ? &get_propertyBlock().get_values() : nullptr, nullptr);
}

}  // namespace engine

namespace engine {

void MeshRenderer::RenderText(DrawContext& draw, TextMesh& text) {
    const Ref<Texture2D> texture = text.GetTexture();
    Ref<Material> material = get_sharedMaterial();
    // A material set on the renderer wins; the font's is a fallback, and with neither nothing is
    // drawn.
    if (!material && text.get_font()) {
        material = text.get_font()->get_material();
    }
    if (!texture || !material) {
        return;
    }
    const std::array<Vector3, 4> corners = text.GetLocalCorners();
    static constexpr std::array<Vector2, 4> kUv = {Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f),
                                                   Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f)};
    static constexpr std::array<int32_t, 6> kTriangles = {0, 2, 1, 2, 3, 1};
    // The text's texture goes in as a draw value, which outranks the block and leaves the shared
    // material unchanged.
    PropertySheet values;
    values.SetTexture(Material::kMainTex, texture);
    MeshData data;
    data.vertices = corners;
    data.uv = kUv;
    data.triangles = kTriangles;
    data.tint = text.get_color();
    draw.DrawMesh(data, get_transform()->get_localToWorldMatrix(), *material,
                  HasPropertyBlock() ? &get_propertyBlock().get_values() : nullptr, &values);
}

}  // namespace engine
