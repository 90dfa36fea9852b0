// Font: a system font found by family name, rendering UTF-8 text into pixels (SDL2_ttf).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/object/Object.h"
#include "engine/render/RenderSurface.h"

namespace engine {

class Material;

/// Loaded from `font/1` files: the family is resolved through fontconfig to a file, opened once per
/// pixel size. Main thread only.
class Font final : public Object {
    ENGINE_TYPE(Font, Object, "Engine.Font")

public:
    Font();
    ~Font() override;

    /// A font of `family` (fontconfig's best match) at `size` pixels; raises `ArgumentError` for a size
    /// outside 1..512 and `FileNotFoundError` when no font file matches.
    static Ref<Font> Create(std::string family, int32_t size, FilterMode filter = FilterMode::Bilinear);

    const std::string& get_family() const noexcept { return family_; }
    /// The default pixel size.
    int32_t get_fontSize() const noexcept { return size_; }
    FilterMode get_filterMode() const noexcept { return filter_; }
    /// The file fontconfig chose.
    const std::string& get_file() const noexcept { return file_; }
    /// The material text is drawn with (`UI/Font`, made on first use). Its main texture stands for the
    /// glyph textures of the font: they are sampled with its filter mode (the font's at first).
    Ref<Material> get_material();
    void set_material(Ref<Material> value) { material_ = value; }

    /// `text` (UTF-8, lines split at '\n') in white on transparent pixels at `size` pixels (0: the
    /// font's size), lines aligned by `alignment` (0 left, 1 centre, 2 right); empty when the text is
    /// empty or cannot be drawn (invalid bytes show as replacement characters).
    RenderSurface RenderText(std::string_view text, int32_t size, int32_t alignment);

private:
    struct Faces;

    std::string family_;
    int32_t size_ = 16;
    FilterMode filter_ = FilterMode::Bilinear;
    std::string file_;
    std::unique_ptr<Faces> faces_;
    Ref<Material> material_;
};

}  // namespace engine
