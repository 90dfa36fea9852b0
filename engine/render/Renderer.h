// Renderer: the base of components that draw: material, sorting, property block, bounds, visibility.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/Bounds.h"
#include "engine/object/Behaviour.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

class DrawContext;
class Material;

/// Drawn by every camera whose culling mask holds its object's layer while it is enabled on an active
/// object. Sorting: see `Camera`. Main thread only.
class Renderer : public Behaviour {
    ENGINE_TYPE(Renderer, Behaviour, "Engine.Renderer")

public:
    ~Renderer() override;

    /// The world-space box of what it draws.
    virtual Bounds get_bounds() const;

    /// The material drawn with (renderers that have a default give it when none is set).
    virtual Ref<Material> get_sharedMaterial() const { return sharedMaterial_; }
    void set_sharedMaterial(Ref<Material> value);
    /// The renderer's own copy of the shared material, made on the first call (and after the shared one
    /// was replaced), which becomes the shared material; the original stays unchanged. Null without a
    /// material. The copy is destroyed with the renderer.
    Ref<Material> get_material();
    void set_material(Ref<Material> value) { set_sharedMaterial(value); }

    const std::string& get_sortingLayerName() const noexcept { return sortingLayerName_; }
    void set_sortingLayerName(std::string value) { sortingLayerName_ = std::move(value); }
    /// The index of the sorting layer in the project's list.
    int32_t get_sortingLayerID() const;
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder() const noexcept { return sortingOrder_; }
    void set_sortingOrder(int32_t value) noexcept { sortingOrder_ = value; }

    /// Copies the renderer's block into `block` (replacing what it held).
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    /// Replaces the renderer's block with a copy of `block` (an empty block clears it).
    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    bool HasPropertyBlock() const noexcept { return !block_.get_isEmpty(); }
    const MaterialPropertyBlock& get_propertyBlock() const noexcept { return block_; }

    /// Whether a camera drew it in the latest render.
    bool get_isVisible() const;

    /// Draws into the camera's context; `Camera` calls it.
    virtual void Render(DrawContext& draw) = 0;
    /// Records that a camera drew it.
    void MarkDrawn();

protected:
    Renderer() = default;
    void OnDestroy() override;
    /// The world box around `localPoints` placed by this renderer's transform.
    Bounds WorldBoundsOf(std::span<const Vector3> localPoints) const;

private:
    static void Reflect(Reflector<Renderer>& v);
    void DropOwnedMaterial();

    Ref<Material> sharedMaterial_;
    Ref<Material> ownedMaterial_;
    std::string sortingLayerName_ = "Default";
    int32_t sortingOrder_ = 0;
    MaterialPropertyBlock block_;
    int64_t lastDrawnPass_ = -1;
};

}  // namespace engine
