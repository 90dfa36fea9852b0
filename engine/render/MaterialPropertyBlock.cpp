// Property block getters.
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

// Reads the block's own values and answers a fixed fallback when one is absent. No shader is
// consulted, unlike in `Material`, so a result of 0 may mean either a stored 0 or no value.
float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    const float* value = values_.FindFloat(name);
    return value != nullptr ? *value : 0.0f;
}

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    const Color* value = values_.FindColor(name);
    return value != nullptr ? *value : Color::clear;
}

Vector4 MaterialPropertyBlock::GetVector(std::string_view name) const {
    const Vector4* value = values_.FindVector(name);
    return value != nullptr ? *value : Vector4::zero;
}

Ref<Texture> MaterialPropertyBlock::GetTexture(std::string_view name) const {
    // The pointer is null only for an absent entry.
    const Ref<Texture>* value = values_.FindTexture(name);
    return value != nullptr ? *value : Ref<Texture>();
}

}  // namespace engine
