// Text: a UI text laid out in its rectangle by a text generator over the font's glyph atlas.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

class Font;

/// Draws `text` in `font` (nothing without one) at `fontSize` x the canvas's scale factor pixels.
/// Markup shows as typed (`supportRichText` is stored only), so names from outside cannot style or
/// break a screen. The cached generator holds the current layout, rebuilt when the text, a setting,
/// the rectangle or the canvas scale changed.
class Text : public Graphic {
    ENGINE_TYPE(Text, Graphic, "Engine.Text")

public:
    Text() = default;

    const std::string& get_text() const noexcept { return text_; }
    virtual void set_text(std::string value);
    Ref<Font> get_font() const noexcept { return font_; }
    void set_font(Ref<Font> value);
    int32_t get_fontSize() const noexcept { return fontSize_; }
    void set_fontSize(int32_t value);
    FontStyle get_fontStyle() const noexcept { return fontStyle_; }
    void set_fontStyle(FontStyle value);
    float get_lineSpacing() const noexcept { return lineSpacing_; }
    void set_lineSpacing(float value);
    TextAnchor get_alignment() const noexcept { return alignment_; }
    void set_alignment(TextAnchor value);
    HorizontalWrapMode get_horizontalOverflow() const noexcept { return horizontalOverflow_; }
    void set_horizontalOverflow(HorizontalWrapMode value);
    VerticalWrapMode get_verticalOverflow() const noexcept { return verticalOverflow_; }
    void set_verticalOverflow(VerticalWrapMode value);
    bool get_resizeTextForBestFit() const noexcept { return resizeTextForBestFit_; }
    void set_resizeTextForBestFit(bool value);
    int32_t get_resizeTextMinSize() const noexcept { return resizeTextMinSize_; }
    void set_resizeTextMinSize(int32_t value);
    int32_t get_resizeTextMaxSize() const noexcept { return resizeTextMaxSize_; }
    void set_resizeTextMaxSize(int32_t value);
    bool get_supportRichText() const noexcept { return supportRichText_; }
    void set_supportRichText(bool value) noexcept { supportRichText_ = value; }

    /// The width of the text's widest line, unwrapped, in canvas units.
    float get_preferredWidth();
    /// The height of its lines wrapped at the rectangle's width.
    float get_preferredHeight();
    /// The layout of the current text in the current rectangle.
    TextGenerator& get_cachedTextGenerator();
    /// The settings for a rectangle of `extents` (the canvas's scale factor included).
    TextGenerationSettings GetGenerationSettings(const Vector2& extents) const;
    /// Canvas units to pixels of the canvas it is on (1 without one).
    float get_pixelsPerUnit() const;

    Ref<Material> get_defaultMaterial() const override;
    Ref<Texture> get_mainTexture() const override;

protected:
    void OnPopulateMesh(VertexHelper& mesh) override;

private:
    static void Reflect(Reflector<Text>& v);

    std::string text_;
    Ref<Font> font_;
    int32_t fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    float lineSpacing_ = 1.0f;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    HorizontalWrapMode horizontalOverflow_ = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow_ = VerticalWrapMode::Truncate;
    bool resizeTextForBestFit_ = false;
    int32_t resizeTextMinSize_ = 10;
    int32_t resizeTextMaxSize_ = 40;
    bool supportRichText_ = true;
    TextGenerator generator_;
    TextGenerator layoutGenerator_;
};

}  // namespace engine
