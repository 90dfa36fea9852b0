// VertexHelper: building UI triangles.
#include "engine/ui/VertexHelper.h"

namespace engine {

// Collects UI geometry as parallel arrays of positions, colors and texture coordinates plus a
// triangle index list. AddVert appends to all three arrays, so one index means the same vertex in
// each; quads and rectangles are built on it.
void VertexHelper::Clear() noexcept {
    positions_.clear();
    colors_.clear();
    uvs_.clear();
    indices_.clear();
}

void VertexHelper::AddVert(const Vector3& position, const Color& color, const Vector2& uv0) {
    positions_.push_back(position);
    colors_.push_back(color);
    uvs_.push_back(uv0);
}

// The indices are stored unchecked and must refer to vertices of this helper.
void VertexHelper::AddTriangle(int32_t a, int32_t b, int32_t c) {
    indices_.push_back(a);
    indices_.push_back(b);
    indices_.push_back(c);
}

// `start` is read before the vertices go in: with 4 already there, the triangles are 4, 5, 6 and
// 6, 7, 4, sharing a diagonal.
void VertexHelper::AddUIVertexQuad(const std::array<UIVertex, 4>& quad) {
    const int32_t start = get_currentVertCount();
    for (const UIVertex& vertex : quad) {
        AddVert(vertex);
    }
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddRect(const Vector2& min, const Vector2& max, const Vector2& uvMin, const Vector2& uvMax,
                           const Color& color) {
    AddUIVertexQuad({UIVertex{Vector3(min.x, min.y, 0.0f), color, Vector2(uvMin.x, uvMin.y)},
                     UIVertex{Vector3(min.x, max.y, 0.0f), color, Vector2(uvMin.x, uvMax.y)},
                     UIVertex{Vector3(max.x, max.y, 0.0f), color, Vector2(uvMax.x, uvMax.y)},
                     UIVertex{Vector3(max.x, min.y, 0.0f), color, Vector2(uvMax.x, uvMin.y)}});
}

}  // namespace engine
