// MeshRenderer: draws its object's MeshFilter mesh with its material.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class TextMesh;

/// Nothing is drawn without a mesh filter, a mesh or a material (or a text mesh with text and font).
class MeshRenderer final : public Renderer {
    ENGINE_TYPE(MeshRenderer, Renderer, "Engine.MeshRenderer")

public:
    MeshRenderer() = default;

    /// The mesh's (or the text's) box through the transform.
    Bounds get_bounds() const override;
    /// Draws the object's `TextMesh` when it has one (with the font's material unless one is set), else
    /// its `MeshFilter`'s mesh.
    void Render(DrawContext& draw) override;

private:
    void RenderText(DrawContext& draw, TextMesh& text);
};

}  // namespace engine
