// Meshes and their bounds.
#include "engine/render/Mesh.h"

#include "engine/math/Mathf.h"
#include "engine/render/RenderStats.h"

namespace engine {

// Keeps the count of live meshes in step with object lifetime, computes the local box and builds
// the stock quad. Setting vertices leaves the box as it was, so `RecalculateBounds` has to follow
// a change of positions.
Mesh::Mesh() {
    RenderStats::Track(RenderResource::Mesh, this);
}

Mesh::~Mesh() {
    RenderStats::Untrack(RenderResource::Mesh, this);
}

void Mesh::RecalculateBounds() {
    if (vertices_.empty()) {
        bounds_ = Bounds();
        return;
    }
    // Starting from a vertex rather than zero keeps the origin out of the box: x values 5 and 7
    // give 5..7, not 0..7.
    Vector3 min = vertices_.front();
    Vector3 max = vertices_.front();
    for (const Vector3& v : vertices_) {
        min = Vector3(Mathf::Min(min.x, v.x), Mathf::Min(min.y, v.y), Mathf::Min(min.z, v.z));
        max = Vector3(Mathf::Max(max.x, v.x), Mathf::Max(max.y, v.y), Mathf::Max(max.z, v.z));
    }
    bounds_.SetMinMax(min, max);
}

Ref<Mesh> Mesh::CreateQuad() {
    Ref<Mesh> mesh = NewObject<Mesh>();
    mesh->set_name("Quad");
    mesh->vertices_ = {Vector3(-0.5f, -0.5f, 0.0f), Vector3(0.5f, -0.5f, 0.0f), Vector3(-0.5f, 0.5f, 0.0f),
                       Vector3(0.5f, 0.5f, 0.0f)};
    mesh->uv_ = {Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), Vector2(0.0f, 1.0f), Vector2(1.0f, 1.0f)};
    // Clockwise as seen from -z.
    mesh->triangles_ = {0, 2, 1, 2, 3, 1};
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace engine
