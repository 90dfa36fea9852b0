// Material: a shader with property values, a render queue and keywords.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "engine/object/Object.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Shader.h"

namespace engine {

class Texture;

/// Counted by `RenderStats` (`RenderResource::Material`). Getters of unset properties give the shader's
/// default (0, black, none). Main thread only.
class Material final : public Object {
    ENGINE_TYPE(Material, Object, "Engine.Material")

public:
    /// The built-in sprite shader's material (the type registry's default).
    Material();
    /// A material of `shader`; null raises `ArgumentNullError`.
    explicit Material(Ref<Shader> shader);
    /// A copy of `source`'s shader, values, queue and keywords; null raises `ArgumentNullError`.
    explicit Material(const Ref<Material>& source);
    ~Material() override;

    Ref<Shader> get_shader() const noexcept { return shader_; }
    /// Switches the shader, keeping the values; null raises `ArgumentNullError`.
    void set_shader(Ref<Shader> value);

    void SetFloat(std::string_view name, float value) { values_.SetFloat(name, value); }
    void SetColor(std::string_view name, const Color& value) { values_.SetColor(name, value); }
    void SetVector(std::string_view name, const Vector4& value) { values_.SetVector(name, value); }
    void SetTexture(std::string_view name, Ref<Texture> value) { values_.SetTexture(name, value); }
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    Ref<Texture> GetTexture(std::string_view name) const;
    /// Whether the shader declares `name`.
    bool HasProperty(std::string_view name) const;
    /// The shader's tag value, or `defaultValue` (no fallback shaders exist to search).
    std::string GetTag(std::string_view tag, bool searchFallbacks, std::string_view defaultValue = "") const;

    /// -1: the shader's queue.
    int32_t get_renderQueue() const;
    void set_renderQueue(int32_t value) noexcept { renderQueue_ = value; }
    /// `_MainTex` and `_Color`.
    Ref<Texture> get_mainTexture() const { return GetTexture(kMainTex); }
    void set_mainTexture(Ref<Texture> value) { SetTexture(kMainTex, value); }
    Color get_color() const { return GetColor(kColor); }
    void set_color(const Color& value) { SetColor(kColor, value); }

    void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
    void DisableKeyword(std::string_view keyword);
    bool IsKeywordEnabled(std::string_view keyword) const {
        return keywords_.find(keyword) != keywords_.end();
    }
    /// Copies every value and keyword of `source` (the shader stays); null raises `ArgumentNullError`.
    void CopyPropertiesFromMaterial(const Ref<Material>& source);

    const PropertySheet& get_values() const noexcept { return values_; }

    static constexpr const char* kMainTex = "_MainTex";
    static constexpr const char* kColor = "_Color";

private:
    Ref<Shader> shader_;
    PropertySheet values_;
    int32_t renderQueue_ = -1;
    std::set<std::string, std::less<>> keywords_;
};

}  // namespace engine
