// VertexHelper: the triangles a UI graphic draws, built in its rectangle's local space.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {

/// One vertex of UI geometry.
struct UIVertex {
    Vector3 position;
    Color color = Color::white;
    Vector2 uv0;
};

/// Vertices (positions, colours, texture coordinates) and triangles as vertex indices.
class VertexHelper {
public:
    void Clear() noexcept;
    int32_t get_currentVertCount() const noexcept { return static_cast<int32_t>(positions_.size()); }
    int32_t get_currentIndexCount() const noexcept { return static_cast<int32_t>(indices_.size()); }
    void AddVert(const Vector3& position, const Color& color, const Vector2& uv0);
    void AddVert(const UIVertex& vertex) { AddVert(vertex.position, vertex.color, vertex.uv0); }
    /// Indices of vertices added before; others are skipped when drawn.
    void AddTriangle(int32_t a, int32_t b, int32_t c);
    /// Four vertices (corners in order around the quad) and the two triangles between them.
    void AddUIVertexQuad(const std::array<UIVertex, 4>& quad);
    /// An axis-aligned quad from `min` to `max` with texture coordinates `uvMin` to `uvMax`.
    void AddRect(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax,
                 const Color& color);

    const std::vector<Vector3>& get_positions() const noexcept { return positions_; }
    const std::vector<Color>& get_colors() const noexcept { return colors_; }
    const std::vector<Vector2>& get_uvs() const noexcept { return uvs_; }
    const std::vector<int32_t>& get_indices() const noexcept { return indices_; }

private:
    std::vector<Vector3> positions_;
    std::vector<Color> colors_;
    std::vector<Vector2> uvs_;
    std::vector<int32_t> indices_;
};

}  // namespace engine
