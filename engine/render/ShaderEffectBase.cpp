// The shader effect base: start-up check and the on-demand material.
#include "engine/render/ShaderEffectBase.h"

#include "engine/object/Reflector.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SystemInfo.h"

namespace engine {

// Ties a material's life to the effect that uses it: get_material builds it from the shader when
// first asked, and OnDisable destroys it.
void ShaderEffectBase::Reflect(Reflector<ShaderEffectBase>& v) {
    v.field("shader", &ShaderEffectBase::shader_);
}

Ref<Material> ShaderEffectBase::get_material() {
    // An existing material is returned as it is, so a newly set shader is used only once OnDisable
    // has cleared the old material.
    if (!material_ && shader_) {
        material_ = NewObject<Material>(shader_);
        material_->set_hideFlags(HideFlags::HideAndDontSave);
    }
    return material_;
}

void ShaderEffectBase::Start() {
    if (!SystemInfo::get_supportsImageEffects()) {
        set_enabled(false);
        return;
    }
    if (!shader_ || !shader_->get_isSupported()) {
        set_enabled(false);
    }
}

void ShaderEffectBase::OnDisable() {
    if (material_) {
        Object::DestroyImmediate(material_);
        material_ = nullptr;
    }
}

}  // namespace engine
