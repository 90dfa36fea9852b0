// MeshRenderer: draws its object's MeshFilter mesh with its material.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

/// Nothing is drawn without a mesh filter, a mesh or a material.
class MeshRenderer final : public Renderer {
    ENGINE_TYPE(MeshRenderer, Renderer, "Engine.MeshRenderer")

public:
    MeshRenderer() = default;

    /// The mesh's box through the transform (its eight corners).
    Bounds get_bounds() const override;
    void Render(DrawContext& draw) override;
};

}  // namespace engine
