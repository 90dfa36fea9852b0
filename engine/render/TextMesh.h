// TextMesh: text in the world, drawn by the MeshRenderer beside it with the font's material.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/base/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/object/Component.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

class Font;
class Texture2D;

/// Where the text's box sits relative to the object's origin (UI texts: where the text sits in its
/// rectangle).
ENUM_TABLE(TextAnchor, (UpperLeft, 0), (UpperCenter, 1), (UpperRight, 2), (MiddleLeft, 3), (MiddleCenter, 4),
           (MiddleRight, 5), (LowerLeft, 6), (LowerCenter, 7), (LowerRight, 8))
/// How lines line up inside the box.
ENUM_TABLE(TextAlignment, (Left, 0), (Center, 1), (Right, 2))

/// The text is drawn into a texture when it, the font or the size changes; at `characterSize` 1 ten
/// pixels make one world unit. Markup shows as typed.
class TextMesh final : public Component {
    ENGINE_TYPE(TextMesh, Component, "Engine.TextMesh")
    REQUIRE_COMPONENT(MeshRenderer)

public:
    TextMesh() = default;

    const std::string& get_text() const noexcept { return text_; }
    void set_text(std::string value);
    Ref<Font> get_font() const noexcept { return font_; }
    void set_font(Ref<Font> value);
    /// Pixels per line; 0: the font's size.
    int32_t get_fontSize() const noexcept { return fontSize_; }
    void set_fontSize(int32_t value);
    float get_characterSize() const noexcept { return characterSize_; }
    void set_characterSize(float value) noexcept { characterSize_ = value; }
    TextAnchor get_anchor() const noexcept { return anchor_; }
    void set_anchor(TextAnchor value) noexcept { anchor_ = value; }
    TextAlignment get_alignment() const noexcept { return alignment_; }
    void set_alignment(TextAlignment value);
    const Color& get_color() const noexcept { return color_; }
    void set_color(const Color& value) noexcept { color_ = value; }

    /// The text's pixels (null without text or font), drawn again when stale.
    Ref<Texture2D> GetTexture();
    /// The local corners of the text's box (bottom left, bottom right, top left, top right).
    std::array<Vector3, 4> GetLocalCorners();

protected:
    void OnDestroy() override;

private:
    static void Reflect(Reflector<TextMesh>& v);

    std::string text_;
    Ref<Font> font_;
    int32_t fontSize_ = 0;
    float characterSize_ = 1.0f;
    TextAnchor anchor_ = TextAnchor::UpperLeft;
    TextAlignment alignment_ = TextAlignment::Left;
    Color color_ = Color::white;
    Ref<Texture2D> texture_;
    bool stale_ = true;
};

}  // namespace engine
