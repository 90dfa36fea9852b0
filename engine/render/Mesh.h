// Mesh: triangles with positions, texture coordinates and colours.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Object.h"

namespace engine {

/// Counted by `RenderStats` (`RenderResource::Mesh`). Missing uvs read (0, 0), missing colours white;
/// triangles naming a vertex that does not exist are skipped when drawn.
class Mesh final : public Object {
    ENGINE_TYPE(Mesh, Object, "Engine.Mesh")

public:
    Mesh();
    ~Mesh() override;

    const std::vector<Vector3>& get_vertices() const noexcept { return vertices_; }
    void set_vertices(std::vector<Vector3> value) { vertices_ = std::move(value); }
    const std::vector<Vector2>& get_uv() const noexcept { return uv_; }
    void set_uv(std::vector<Vector2> value) { uv_ = std::move(value); }
    const std::vector<Color>& get_colors() const noexcept { return colors_; }
    void set_colors(std::vector<Color> value) { colors_ = std::move(value); }
    /// Vertex indices, three per triangle (a trailing partial triangle is ignored).
    const std::vector<int32_t>& get_triangles() const noexcept { return triangles_; }
    void set_triangles(std::vector<int32_t> value) { triangles_ = std::move(value); }

    /// The local box of the vertices (as last recalculated).
    const Bounds& get_bounds() const noexcept { return bounds_; }
    void set_bounds(const Bounds& value) noexcept { bounds_ = value; }
    void RecalculateBounds();

    /// A unit quad in the xy plane centred on the origin, uv 0..1, facing -z (toward a default camera).
    static Ref<Mesh> CreateQuad();

private:
    std::vector<Vector3> vertices_;
    std::vector<Vector2> uv_;
    std::vector<Color> colors_;
    std::vector<int32_t> triangles_;
    Bounds bounds_;
};

}  // namespace engine
