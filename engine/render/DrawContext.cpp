// Meshes through the vertex stage into the rasterizer.
#include "engine/render/DrawContext.h"

#include <climits>
#include <utility>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/MaterialView.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Time.h"

namespace engine {

// Runs meshes through the vertex stage and hands their triangles to the rasterizer, pass by pass.
// The constructor puts target size, time and global keywords into the context, the clip calls
// change its rectangle, and every triangle is drawn with it. A replacement shader applies to later
// DrawMesh calls until it is set to null. The target and the replacement are not owned, so both
// must outlive their use here.
DrawContext::DrawContext(RenderSurface& target, const Matrix4x4& viewProjection, bool invertCulling)
    : target_(target), viewProjection_(viewProjection), invertCulling_(invertCulling) {
    context_.globalKeywords = &Shader::get_globalKeywords();
    context_.time = Time::get_timeSinceLevelLoad();
    context_.targetWidth = target.get_width();
    context_.targetHeight = target.get_height();
}

void DrawContext::SetClipRect(int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) noexcept {
    context_.clipMinX = minX;
    context_.clipMinY = minY;
    context_.clipMaxX = maxX;
    context_.clipMaxY = maxY;
}

void DrawContext::ClearClipRect() noexcept {
    // The full integer range takes in every pixel, so no separate flag for clipping is needed.
    context_.clipMinX = INT32_MIN;
    context_.clipMinY = INT32_MIN;
    context_.clipMaxX = INT32_MAX;
    context_.clipMaxY = INT32_MAX;
}

void DrawContext::SetReplacement(const Shader* shader, std::string tag) {
    replacement_ = shader;
    replacementTag_ = std::move(tag);
}

void DrawContext::DrawMesh(const MeshData& mesh, const Matrix4x4& localToWorld, const Material& material,
                           const PropertySheet* block, const PropertySheet* draw, int32_t pass) {
    const Shader* shader = material.get_shader().Get();
    if (replacement_ != nullptr) {
        // With a tag, the mesh is drawn only if both shaders carry it with equal values. An empty
        // tag replaces without a test, even for a material that has no shader.
        if (!replacementTag_.empty()) {
            const std::string* wanted = replacement_->FindTag(replacementTag_);
            const std::string* own = shader != nullptr ? shader->FindTag(replacementTag_) : nullptr;
            if (wanted == nullptr || own == nullptr || *wanted != *own) {
                return;
            }
        }
        shader = replacement_;
    }
    if (shader == nullptr) {
        return;
    }
    const std::vector<ShaderPass>& passes = shader->get_definition().passes;
    const size_t vertexCount = mesh.vertices.size();
    std::vector<RasterVertex> vertices(vertexCount);
    const Matrix4x4 mvp = viewProjection_ * localToWorld;
    // Each vertex is transformed once, before the passes, and then shared by index.
    for (size_t i = 0; i < vertexCount; ++i) {
        RasterVertex& v = vertices[i];
        v.clip = Rasterizer::ToClip(mvp, mesh.vertices[i]);
        v.world = localToWorld.MultiplyPoint3x4(mesh.vertices[i]);
        // The uv and colour arrays may be shorter than the vertices; the rest get zero and white,
        // and the tint applies either way.
        v.uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2::zero;
        v.color = (i < mesh.colors.size() ? mesh.colors[i] : Color::white) * mesh.tint;
    }
    const MaterialView view(material, block, draw);
    for (size_t p = 0; p < passes.size(); ++p) {
        // A negative pass draws all of them; a number past the last one draws nothing.
        if (pass >= 0 && static_cast<size_t>(pass) != p) {
            continue;
        }
        // Leftover indices are ignored: 7 indices give two triangles. Adding to t, not subtracting
        // from the size, avoids unsigned wrap on an empty list.
        for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            const int32_t a = mesh.triangles[t];
            const int32_t b = mesh.triangles[t + 1];
            const int32_t c = mesh.triangles[t + 2];
            const auto valid = [&](int32_t index) {
                return index >= 0 && static_cast<size_t>(index) < vertexCount;
            };
            // One bad index drops its triangle alone.
            if (!valid(a) || !valid(b) || !valid(c)) {
                continue;
            }
            Rasterizer::DrawTriangle(target_, vertices[static_cast<size_t>(a)],
                                     vertices[static_cast<size_t>(b)], vertices[static_cast<size_t>(c)],
                                     passes[p], view, context_, invertCulling_);
        }
    }
}

}  // namespace engine
