// Blits and the DrawMesh queue.
#include "engine/render/Graphics.h"

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/render/BackBuffer.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialView.h"
#include "engine/render/Mesh.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Shader.h"
#include "engine/runtime/Time.h"

namespace engine {
namespace {

// Draws a source texture over a whole target through a material's passes, and separately collects
// meshes until `ClearQueuedMeshes` is called. The queue and the copy material live in one
// function-local static, reached through `Statics()`, which a registered reset replaces with an
// empty one.
struct GraphicsStatics {
    std::vector<Graphics::QueuedMesh> queue;
    Ref<Material> copyMaterial;
};

GraphicsStatics& Statics() {
    static GraphicsStatics statics;
    // A static initialiser runs once, so later calls don't register the reset again.
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.graphics", [] { Statics() = GraphicsStatics(); });
        return true;
    }();
    (void)registered;
    return statics;
}

Ref<Material> CopyMaterial() {
    GraphicsStatics& statics = Statics();
    // True on first use and again after a statics reset, which drops the old material.
    if (!statics.copyMaterial) {
        statics.copyMaterial = NewObject<Material>(Shader::Find(BuiltinShaders::kBlitCopy));
        statics.copyMaterial->set_name("Hidden/BlitCopy");
    }
    return statics.copyMaterial;
}

}  // namespace

void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> destination) {
    Blit(source, destination, CopyMaterial(), -1);
}

void Graphics::Blit(Ref<Texture> source, Ref<RenderTexture> destination, Ref<Material> material,
                    int32_t pass) {
    if (!material) {
        throw ArgumentNullError("Graphics::Blit: the material is null");
    }
    RenderSurface& target = destination ? destination->GetSurface() : BackBuffer::GetSurface();
    // A blit onto its own source reads a copy, so no pixel reads one already written.
    Ref<RenderTexture> copy;
    if (source && destination && source == Ref<Texture>(destination)) {
        // Only the source is redirected to the temporary; `target` still refers to the
        // destination's own surface.
        copy = RenderTexture::GetTemporary(destination->get_width(), destination->get_height());
        copy->GetSurface() = target.Clone();
        source = copy;
    }
    PropertySheet draw;
    // The source goes into a sheet for this draw instead of the material, whose own `_MainTex`
    // stays as it was.
    draw.SetTexture(Material::kMainTex, source);
    const MaterialView view(*material, nullptr, &draw);
    RenderContext context;
    context.globalKeywords = &Shader::get_globalKeywords();
    context.time = Time::get_timeSinceLevelLoad();
    context.targetWidth = target.get_width();
    context.targetHeight = target.get_height();
    const Shader* shader = material->get_shader().Get();
    if (shader != nullptr) {
        const std::vector<ShaderPass>& passes = shader->get_definition().passes;
        for (size_t p = 0; p < passes.size(); ++p) {
            // With three passes, -1 draws 0, 1 and 2 in order, 1 draws only the second, and 3
            // matches none. Negative values are caught before the cast to an unsigned type.
            if (pass < 0 || static_cast<size_t>(pass) == p) {
                Rasterizer::DrawFullTarget(target, passes[p], view, context);
            }
        }
    }
    // The passes sample the copy, so it goes back only after the last one.
    if (copy) {
        RenderTexture::ReleaseTemporary(copy);
    }
    // Runs even when no pass was drawn, so the active target changes regardless.
    RenderTexture::set_active(destination);
}

void Graphics::DrawMesh(Ref<Mesh> mesh, const Matrix4x4& matrix, Ref<Material> material, int32_t layer,
                        Ref<Camera> camera) {
    if (!mesh || !material) {
        return;
    }
    // The matrix is stored by value, so the caller may change its own afterwards.
    Statics().queue.push_back(QueuedMesh{mesh, matrix, material, layer, camera});
}

// This is the live queue, not a copy: a `DrawMesh` call while a caller iterates can reallocate it
// and invalidate the iterators.
const std::vector<Graphics::QueuedMesh>& Graphics::GetQueuedMeshes() {
    return Statics().queue;
}

void Graphics::ClearQueuedMeshes() {
    Statics().queue.clear();
}

}  // namespace engine
