// MaterialPropertyBlock: per-renderer values drawn over the shared material without changing it.
#pragma once

#include <string_view>

#include "engine/render/PropertySheet.h"

namespace engine {

/// A plain value: `Renderer::GetPropertyBlock` copies the renderer's block into one, `SetPropertyBlock`
/// replaces the renderer's block with a copy, so setters read, modify and write it back.
class MaterialPropertyBlock {
public:
    void SetFloat(std::string_view name, float value) { values_.SetFloat(name, value); }
    void SetColor(std::string_view name, const Color& value) { values_.SetColor(name, value); }
    void SetVector(std::string_view name, const Vector4& value) { values_.SetVector(name, value); }
    void SetTexture(std::string_view name, Ref<Texture> value) { values_.SetTexture(name, value); }
    /// 0, clear, zero or none when the block holds no such value.
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Ref<Texture> GetTexture(std::string_view name) const;
    /// Drops every value.
    void Clear() noexcept { values_.Clear(); }
    bool get_isEmpty() const noexcept { return values_.get_isEmpty(); }

    const PropertySheet& get_values() const noexcept { return values_; }

private:
    PropertySheet values_;
};

}  // namespace engine
