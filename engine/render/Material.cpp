// Materials: values over the shader's defaults.
#include "engine/render/Material.h"

#include "engine/base/Exception.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Texture.h"

namespace engine {

// Looks a property up in the material's own values first, then in the shader's declared default,
// then falls back to a fixed zero; textures skip the shader step. The render queue follows a
// similar rule, with a negative number meaning that the shader decides. Constructors register the
// material with `RenderStats` and the destructor removes it.
Material::Material() : shader_(Shader::Find(BuiltinShaders::kSpriteDefault)) {
    RenderStats::Track(RenderResource::Material, this);
}

Material::Material(Ref<Shader> shader) : shader_(shader) {
    if (!shader_) {
        throw ArgumentNullError("Material: the shader is null");
    }
    set_name(shader_->get_name());
    // Tracking follows the null check because a constructor that throws never runs the destructor,
    // which would leave the entry behind.
    RenderStats::Track(RenderResource::Material, this);
}

Material::Material(const Ref<Material>& source) {
    if (!source) {
        throw ArgumentNullError("Material: the source material is null");
    }
    shader_ = source->shader_;
    values_ = source->values_;
    // Copied raw, so a source at -1 gives a copy that also follows its shader's queue.
    renderQueue_ = source->renderQueue_;
    keywords_ = source->keywords_;
    set_name(source->get_name());
    RenderStats::Track(RenderResource::Material, this);
}

Material::~Material() {
    RenderStats::Untrack(RenderResource::Material, this);
}

void Material::set_shader(Ref<Shader> value) {
    if (!value) {
        throw ArgumentNullError("Material::set_shader: the shader is null");
    }
    // Values the new shader doesn't declare stay stored, and the getters still return them.
    shader_ = value;
}

float Material::GetFloat(std::string_view name) const {
    if (const float* value = values_.FindFloat(name)) {
        return *value;
    }
    const Shader* shader = shader_.Get();
    const ShaderPropertyDef* property = shader != nullptr ? shader->FindProperty(name) : nullptr;
    // A float property keeps its default in the x component of the four-part default.
    return property != nullptr ? property->defaultValue.x : 0.0f;
}

Color Material::GetColor(std::string_view name) const {
    if (const Color* value = values_.FindColor(name)) {
        return *value;
    }
    const Shader* shader = shader_.Get();
    const ShaderPropertyDef* property = shader != nullptr ? shader->FindProperty(name) : nullptr;
    if (property == nullptr) {
        // Alpha is 0 too, so an undeclared colour reads as transparent black.
        return Color(0.0f, 0.0f, 0.0f, 0.0f);
    }
    const Vector4& v = property->defaultValue;
    return Color(v.x, v.y, v.z, v.w);
}

Vector4 Material::GetVector(std::string_view name) const {
    if (const Vector4* value = values_.FindVector(name)) {
        return *value;
    }
    const Shader* shader = shader_.Get();
    const ShaderPropertyDef* property = shader != nullptr ? shader->FindProperty(name) : nullptr;
    return property != nullptr ? property->defaultValue : Vector4::zero;
}

Ref<Texture> Material::GetTexture(std::string_view name) const {
    const Ref<Texture>* value = values_.FindTexture(name);
    // A declared but unset texture gives a null reference; no default is taken from the shader.
    return value != nullptr ? *value : Ref<Texture>();
}

bool Material::HasProperty(std::string_view name) const {
    const Shader* shader = shader_.Get();
    // Asks only the shader: a value set under an undeclared name is readable but still answers
    // false here.
    return shader != nullptr && shader->HasProperty(name);
}

std::string Material::GetTag(std::string_view tag, bool searchFallbacks,
                             std::string_view defaultValue) const {
    (void)searchFallbacks;
    const Shader* shader = shader_.Get();
    const std::string* value = shader != nullptr ? shader->FindTag(tag) : nullptr;
    return value != nullptr ? *value : std::string(defaultValue);
}

int32_t Material::get_renderQueue() const {
    // 0 counts as an explicit queue. A stored 3000 gives 3000, while -1 with a shader queue of
    // 2450 gives 2450.
    if (renderQueue_ >= 0) {
        return renderQueue_;
    }
    const Shader* shader = shader_.Get();
    return shader != nullptr ? shader->get_renderQueue() : 2000;
}

void Material::DisableKeyword(std::string_view keyword) {
    // The set's transparent comparison lets `find` take a string view without building a string;
    // erasing by iterator then avoids a second lookup.
    const auto found = keywords_.find(keyword);
    if (found != keywords_.end()) {
        keywords_.erase(found);
    }
}

void Material::CopyPropertiesFromMaterial(const Ref<Material>& source) {
    if (!source) {
        throw ArgumentNullError("Material::CopyPropertiesFromMaterial: the source material is null");
    }
    // Replaces instead of merging, so values and keywords that only this material had are lost.
    // The render queue and name stay.
    values_ = source->values_;
    keywords_ = source->keywords_;
}

}  // namespace engine
