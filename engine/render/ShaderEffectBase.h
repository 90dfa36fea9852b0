// ShaderEffectBase: the base of camera effects drawn through one shader whose material is made on demand.
#pragma once

#include "engine/object/MonoBehaviour.h"

namespace engine {

class Material;
class Shader;

/// `Start` switches the effect off without image-effect support or a usable shader; the material is made
/// on first use (hidden and not saved) and destroyed when the effect is disabled.
class ShaderEffectBase : public MonoBehaviour {
    ENGINE_TYPE(ShaderEffectBase, MonoBehaviour, "Engine.ShaderEffectBase")

public:
    Ref<Shader> get_shader() const noexcept { return shader_; }
    void set_shader(Ref<Shader> value) noexcept { shader_ = value; }
    /// The effect's material (made from `shader` on first use); null without a shader.
    Ref<Material> get_material();

    void Start() override;
    void OnDisable() override;

protected:
    ShaderEffectBase() = default;

private:
    static void Reflect(Reflector<ShaderEffectBase>& v);

    Ref<Shader> shader_;
    Ref<Material> material_;
};

}  // namespace engine
