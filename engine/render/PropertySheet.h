// PropertySheet: shader property values by name (floats, colours, vectors, textures).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "engine/object/Ref.h"

namespace engine {

class Texture;

/// The values of a material or a property block; ordered maps, so copies and walks are stable.
class PropertySheet {
public:
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    void SetColor(std::string_view name, const Color& value) { colors_[std::string(name)] = value; }
    void SetVector(std::string_view name, const Vector4& value) { vectors_[std::string(name)] = value; }
    void SetTexture(std::string_view name, Ref<Texture> value) { textures_[std::string(name)] = value; }

    /// Null when the sheet holds no such value.
    const float* FindFloat(std::string_view name) const;
    const Color* FindColor(std::string_view name) const;
    const Vector4* FindVector(std::string_view name) const;
    const Ref<Texture>* FindTexture(std::string_view name) const;

    /// No values at all.
    bool get_isEmpty() const noexcept {
        return floats_.empty() && colors_.empty() && vectors_.empty() && textures_.empty();
    }
    void Clear() noexcept;

    const std::map<std::string, float, std::less<>>& get_floats() const noexcept { return floats_; }
    const std::map<std::string, Color, std::less<>>& get_colors() const noexcept { return colors_; }
    const std::map<std::string, Vector4, std::less<>>& get_vectors() const noexcept { return vectors_; }
    const std::map<std::string, Ref<Texture>, std::less<>>& get_textures() const noexcept {
        return textures_;
    }

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, Vector4, std::less<>> vectors_;
    std::map<std::string, Ref<Texture>, std::less<>> textures_;
};

}  // namespace engine
