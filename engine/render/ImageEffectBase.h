// ImageEffectBase: the base of camera effects that check support, make their materials from shaders and
// switch themselves off where they cannot run.
#pragma once

#include <string>

#include "engine/object/MonoBehaviour.h"

namespace engine {

class Material;
class Shader;

/// Effects derive from it and override `CheckResources`; `Start` runs the check once.
class ImageEffectBase : public MonoBehaviour {
    ENGINE_TYPE(ImageEffectBase, MonoBehaviour, "Engine.ImageEffectBase")

public:
    /// Whether the last check found the effect supported.
    bool get_isSupported() const noexcept { return isSupported_; }

    /// The effect's resources: overridden by each effect; the base warns that it should be and answers
    /// `isSupported`.
    virtual bool CheckResources();
    /// Image-effect support (`SystemInfo.supportsImageEffects`); without it the effect switches off.
    bool CheckSupport(bool needDepth);
    /// `existing` when it is a material of `shader`; else a new material of `shader` (hidden from saving).
    /// A null shader logs an error naming the effect and switches it off; an unsupported one switches it
    /// off; both return null.
    Ref<Material> CheckShaderAndCreateMaterial(const Ref<Shader>& shader, const Ref<Material>& existing);
    /// Warns that the effect was switched off for missing support.
    void ReportAutoDisable();
    /// Marks the effect unsupported and switches it off.
    void NotSupported();

    void Start() override;
    void OnEnable() override;

protected:
    ImageEffectBase() = default;

private:
    bool isSupported_ = true;
};

}  // namespace engine
