// Text: settings, the cached layout and its quads.
#include "engine/ui/Text.h"

#include "engine/object/Reflector.h"
#include "engine/render/Font.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"

namespace engine {

// Holds the settings of a text and turns them into textured quads through a generator. Setters
// only store and mark dirty; layout happens when OnPopulateMesh or get_mainTexture asks
// get_cachedTextGenerator, which regenerates if the string or the gathered settings differ from
// the last run. Preferred sizes go through a second generator, so measuring leaves the drawn
// layout alone.
void Text::Reflect(Reflector<Text>& v) {
    v.field("text", &Text::text_)
        .field("font", &Text::font_)
        .field("fontSize", &Text::fontSize_)
        .field("fontStyle", &Text::fontStyle_)
        .field("lineSpacing", &Text::lineSpacing_)
        .field("alignment", &Text::alignment_)
        .field("horizontalOverflow", &Text::horizontalOverflow_)
        .field("verticalOverflow", &Text::verticalOverflow_)
        .field("resizeTextForBestFit", &Text::resizeTextForBestFit_)
        .field("resizeTextMinSize", &Text::resizeTextMinSize_)
        .field("resizeTextMaxSize", &Text::resizeTextMaxSize_)
        .field("supportRichText", &Text::supportRichText_);
}

void Text::set_text(std::string value) {
    // Assigning the same string again, for instance every frame, causes no rebuild.
    if (text_ != value) {
        text_ = std::move(value);
        SetVerticesDirty();
    }
}

void Text::set_font(Ref<Font> value) {
    font_ = value;
    // The font also supplies the material and influences the texture, so marking the vertices
    // alone would not be enough.
    SetAllDirty();
}

void Text::set_fontSize(int32_t value) {
    fontSize_ = value;
    SetVerticesDirty();
}

void Text::set_fontStyle(FontStyle value) {
    fontStyle_ = value;
    SetVerticesDirty();
}

void Text::set_lineSpacing(float value) {
    lineSpacing_ = value;
    SetVerticesDirty();
}

void Text::set_alignment(TextAnchor value) {
    alignment_ = value;
    SetVerticesDirty();
}

void Text::set_horizontalOverflow(HorizontalWrapMode value) {
    horizontalOverflow_ = value;
    SetVerticesDirty();
}

void Text::set_verticalOverflow(VerticalWrapMode value) {
    verticalOverflow_ = value;
    SetVerticesDirty();
}

void Text::set_resizeTextForBestFit(bool value) {
    resizeTextForBestFit_ = value;
    SetVerticesDirty();
}

void Text::set_resizeTextMinSize(int32_t value) {
    resizeTextMinSize_ = value;
    SetVerticesDirty();
}

void Text::set_resizeTextMaxSize(int32_t value) {
    resizeTextMaxSize_ = value;
    SetVerticesDirty();
}

float Text::get_pixelsPerUnit() const {
    const Ref<Canvas> canvas = get_canvas();
    // The root canvas decides the scale, even for text under a nested canvas; without a canvas it
    // is 1.
    return canvas ? canvas->get_rootCanvas()->get_scaleFactor() : 1.0f;
}

// A setting that affects layout must be copied here, otherwise the currency check in
// get_cachedTextGenerator cannot notice its change.
TextGenerationSettings Text::GetGenerationSettings(const Vector2& extents) const {
    TextGenerationSettings settings;
    settings.font = font_;
    settings.color = get_color();
    settings.fontSize = fontSize_;
    settings.lineSpacing = lineSpacing_;
    settings.richText = supportRichText_;
    settings.scaleFactor = get_pixelsPerUnit();
    settings.fontStyle = fontStyle_;
    settings.textAnchor = alignment_;
    settings.resizeTextForBestFit = resizeTextForBestFit_;
    settings.resizeTextMinSize = resizeTextMinSize_;
    settings.resizeTextMaxSize = resizeTextMaxSize_;
    settings.horizontalOverflow = horizontalOverflow_;
    settings.verticalOverflow = verticalOverflow_;
    settings.generationExtents = extents;
    if (const Ref<RectTransform> rect = get_rectTransform()) {
        settings.pivot = rect->get_pivot();
    }
    return settings;
}

TextGenerator& Text::get_cachedTextGenerator() {
    const Ref<RectTransform> rect = get_rectTransform();
    const Vector2 extents = rect ? rect->get_rect().get_size() : Vector2::zero;
    const TextGenerationSettings settings = GetGenerationSettings(extents);
    // The extents are part of the settings, so a resized rectangle is caught here without any
    // setter being called. A later call may repopulate the generator, so don't keep references to
    // its vertices.
    if (!generator_.IsCurrent(text_, settings)) {
        generator_.Populate(text_, settings);
    }
    return generator_;
}

float Text::get_preferredWidth() {
    // Zero extents keep the rectangle's present size out of the measurement.
    return layoutGenerator_.GetPreferredWidth(text_, GetGenerationSettings(Vector2::zero));
}

float Text::get_preferredHeight() {
    const Ref<RectTransform> rect = get_rectTransform();
    const float width = rect ? rect->get_rect().width : 0.0f;
    // Height depends on where lines wrap, so the width must be settled first. A 200 by 50
    // rectangle passes (200, 0).
    return layoutGenerator_.GetPreferredHeight(text_, GetGenerationSettings(Vector2(width, 0.0f)));
}

Ref<Material> Text::get_defaultMaterial() const {
    if (Font* font = font_.Get()) {
        return font->get_material();
    }
    return Graphic::get_defaultMaterial();
}

Ref<Texture> Text::get_mainTexture() const {
    // The cast is needed because generation is lazy: even this const getter may have to lay out
    // the text before a texture can be returned.
    const Ref<Texture2D> atlas = const_cast<Text*>(this)->get_cachedTextGenerator().get_texture();
    if (Font* font = font_.Get(); font != nullptr && atlas) {
        const Ref<Texture> stand = font->get_material()->get_mainTexture();
        // The atlas takes the filter mode of the texture on the font's material, or the font's own
        // when the material has none.
        atlas->set_filterMode(stand ? stand->get_filterMode() : font->get_filterMode());
    }
    return atlas;
}

void Text::OnPopulateMesh(VertexHelper& mesh) {
    const std::vector<UIVertex>& verts = get_cachedTextGenerator().get_verts();
    // Each quad takes four consecutive vertices. Adding 3 to i, rather than subtracting it from
    // the unsigned size, keeps an empty list from wrapping round; 10 vertices would give quads at
    // 0 and 4 and leave the last two out.
    for (size_t i = 0; i + 3 < verts.size(); i += 4) {
        mesh.AddUIVertexQuad({verts[i], verts[i + 1], verts[i + 2], verts[i + 3]});
    }
}

}  // namespace engine
