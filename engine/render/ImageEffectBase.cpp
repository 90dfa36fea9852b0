// Support checks and material making of image effects.
#include "engine/render/ImageEffectBase.h"

#include "engine/base/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/SystemInfo.h"

namespace engine {

// Decides whether a camera effect can run and switches it off if not. `Start` calls the virtual
// `CheckResources`, whose overrides can use `CheckSupport` and then
// `CheckShaderAndCreateMaterial`; the outcome is kept in `isSupported_`.
bool ImageEffectBase::CheckResources() {
    Log::Write(LogType::Warning, "ImageEffectBase::CheckResources: '" + get_name() + "' (" +
                                     GetType().get_name() + ") should override the resource check");
    return isSupported_;
}

bool ImageEffectBase::CheckSupport(bool needDepth) {
    (void)needDepth;
    // Reset before the test, so a failure from an earlier check doesn't linger.
    isSupported_ = true;
    if (!SystemInfo::get_supportsImageEffects()) {
        NotSupported();
        return false;
    }
    return true;
}

Ref<Material> ImageEffectBase::CheckShaderAndCreateMaterial(const Ref<Shader>& shader,
                                                            const Ref<Material>& existing) {
    if (!shader) {
        Log::Write(LogType::Error, "ImageEffectBase::CheckShaderAndCreateMaterial: no shader on '" +
                                       get_name() + "' (" + GetType().get_name() + ")");
        // Only disables the effect; `isSupported_` keeps its value, unlike the unsupported shader
        // below.
        set_enabled(false);
        return nullptr;
    }
    if (!shader->get_isSupported()) {
        NotSupported();
        return nullptr;
    }
    // Reusing the material lets the check be repeated without making a new one each time. After a
    // shader change the caller gets a different material and must store it.
    if (existing && existing->get_shader() == shader) {
        return existing;
    }
    Ref<Material> made = NewObject<Material>(shader);
    made->set_hideFlags(HideFlags::DontSave);
    return made;
}

void ImageEffectBase::ReportAutoDisable() {
    Log::Write(LogType::Warning, "ImageEffectBase::ReportAutoDisable: '" + get_name() + "' (" +
                                     GetType().get_name() +
                                     ") was switched off: image effects are not supported");
}

void ImageEffectBase::NotSupported() {
    set_enabled(false);
    isSupported_ = false;
}

void ImageEffectBase::Start() {
    CheckResources();
}

// Enabling again sets the flag back to true without repeating the check.
void ImageEffectBase::OnEnable() {
    isSupported_ = true;
}

}  // namespace engine
