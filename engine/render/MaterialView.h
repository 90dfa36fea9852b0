// MaterialView: what a fragment function reads: a material's values under the draw's overrides.
#pragma once

#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector4.h"
#include "engine/object/Ref.h"

namespace engine {

class Material;
class PropertySheet;
class Texture;

/// Lookups go to the draw's own values (a sprite's texture, a blit's source), then the renderer's
/// property block, then the material and its shader's defaults.
class MaterialView {
public:
    MaterialView(const Material& material, const PropertySheet* block, const PropertySheet* draw) noexcept
        : material_(material), block_(block), draw_(draw) {}

    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Ref<Texture> GetTexture(std::string_view name) const;
    /// The texture `name` sampled at `uv` by its filter and wrap modes; white without a texture.
    Color Sample(std::string_view name, Vector2 uv) const;
    /// The material's own keyword.
    bool IsKeywordEnabled(std::string_view keyword) const;

    const Material& get_material() const noexcept { return material_; }

private:
    const Material& material_;
    const PropertySheet* block_;
    const PropertySheet* draw_;
};

}  // namespace engine
