// DrawContext: one camera's draw into its target: the matrices, the frame's context and mesh drawing.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/ShaderDef.h"

namespace engine {

class Material;
class PropertySheet;
class Shader;

/// Geometry handed to `DrawContext::DrawMesh`.
struct MeshData {
    std::span<const Vector3> vertices;
    std::span<const Vector2> uv;
    std::span<const Color> colors;
    std::span<const int32_t> triangles;
    /// Multiplies every vertex colour (a sprite renderer's colour).
    Color tint = Color::white;
};

/// Made by a camera for one render (and by `Graphics` for its own draws).
class DrawContext {
public:
    DrawContext(RenderSurface& target, const Matrix4x4& viewProjection, bool invertCulling);

    RenderSurface& get_target() noexcept { return target_; }
    const RenderContext& get_context() const noexcept { return context_; }
    const Matrix4x4& get_viewProjection() const noexcept { return viewProjection_; }
    /// Draws only the pixels in [minX, maxX) x [minY, maxY) (target pixels from the bottom left) until
    /// cleared.
    void SetClipRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) noexcept;
    void ClearClipRect() noexcept;
    /// The shader drawn instead of each material's (with the replacement tag rule); null: none.
    void SetReplacement(const Shader* shader, std::string tag);

    /// Draws `mesh` placed by `localToWorld` with `material` (all passes, or pass `pass`), the property
    /// block `block` and the draw's own values `draw` (either may be null).
    void DrawMesh(const MeshData& mesh, const Matrix4x4& localToWorld, const Material& material,
                  const PropertySheet* block, const PropertySheet* draw, int32_t pass = -1);

private:
    RenderSurface& target_;
    Matrix4x4 viewProjection_;
    bool invertCulling_;
    RenderContext context_;
    const Shader* replacement_ = nullptr;
    std::string replacementTag_;
};

}  // namespace engine
