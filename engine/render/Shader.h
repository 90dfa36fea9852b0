// Shader: a registered effect by name, and the global keywords.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "engine/object/Object.h"
#include "engine/render/ShaderDef.h"

namespace engine {

/// Shaders are assets made from registered definitions; `Find` returns the same object for a name until
/// the objects are reset. Main thread only.
class Shader final : public Object {
    ENGINE_TYPE(Shader, Object, "Engine.Shader")

public:
    /// A shader without passes (the type registry's default).
    Shader() = default;
    explicit Shader(ShaderDef definition);

    /// Registers (or replaces) the definition `definition.name`; an empty name or a pass without a
    /// fragment function raises `ArgumentError`. A shader object found before keeps its old definition.
    static void Register(ShaderDef definition);
    /// The shader named `name`, or null when no such definition is registered.
    static Ref<Shader> Find(std::string_view name);

    const ShaderDef& get_definition() const noexcept { return definition_; }
    int32_t get_renderQueue() const noexcept { return definition_.renderQueue; }
    /// Whether the shader declares property `name`.
    bool HasProperty(std::string_view name) const;
    /// The declaration of `name`, or null.
    const ShaderPropertyDef* FindProperty(std::string_view name) const;
    /// The value of tag `tag`, or null.
    const std::string* FindTag(std::string_view tag) const;
    /// Always supported by the software renderer.
    bool get_isSupported() const noexcept { return true; }

    /// Global keywords, seen by every pass through `RenderContext`.
    static void EnableKeyword(std::string_view keyword);
    static void DisableKeyword(std::string_view keyword);
    static bool IsKeywordEnabled(std::string_view keyword);
    static const std::set<std::string, std::less<>>& get_globalKeywords();

    /// Drops the shader objects and the global keywords (definitions stay registered).
    static void ResetStatics();

private:
    ShaderDef definition_;
};

}  // namespace engine
