// Mesh drawing.
#include "engine/render/MeshRenderer.h"

#include <array>

#include "engine/math/Mathf.h"
#include "engine/object/Transform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

namespace engine {

Bounds MeshRenderer::get_bounds() const {
    const Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    const Mesh* mesh = filter ? filter->get_mesh().Get() : nullptr;
    if (mesh == nullptr) {
        return Renderer::get_bounds();
    }
    const Vector3 lo = mesh->get_bounds().get_min();
    const Vector3 hi = mesh->get_bounds().get_max();
    std::array<Vector3, 8> corners;
    for (size_t corner = 0; corner < corners.size(); ++corner) {
        corners[corner] = Vector3((corner & 1) != 0 ? hi.x : lo.x, (corner & 2) != 0 ? hi.y : lo.y,
                                  (corner & 4) != 0 ? hi.z : lo.z);
    }
    return WorldBoundsOf(corners);
}

void MeshRenderer::Render(DrawContext& draw) {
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
    draw.DrawMesh(data, get_transform()->get_localToWorldMatrix(), *material,
                  HasPropertyBlock() ? &get_propertyBlock().get_values() : nullptr, nullptr);
}

}  // namespace engine
