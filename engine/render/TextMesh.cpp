// Text meshes: the text's texture and its box.
#include "engine/render/TextMesh.h"

#include "engine/object/Reflector.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Turns the text into a texture on demand and places it as a box around the origin. Setters that
// affect the pixels only mark the texture stale; GetTexture later destroys the old one and renders
// again. GetLocalCorners goes through GetTexture because the box takes its size from the pixels.
// Character size, anchor and colour play no part in that rendering, so changing them keeps the
// texture.
void TextMesh::Reflect(Reflector<TextMesh>& v) {
    v.field("text", &TextMesh::text_)
        .field("font", &TextMesh::font_)
        .field("fontSize", &TextMesh::fontSize_)
        .field("characterSize", &TextMesh::characterSize_)
        .field("anchor", &TextMesh::anchor_)
        .field("alignment", &TextMesh::alignment_)
        .field("color", &TextMesh::color_);
}

void TextMesh::set_text(std::string value) {
    // Setting the same text again keeps the current texture and avoids a redraw.
    if (value != text_) {
        text_ = std::move(value);
        stale_ = true;
    }
}

void TextMesh::set_font(Ref<Font> value) {
    font_ = value;
    stale_ = true;
}

void TextMesh::set_fontSize(int32_t value) {
    fontSize_ = value;
    stale_ = true;
}

void TextMesh::set_alignment(TextAlignment value) {
    alignment_ = value;
    stale_ = true;
}

Ref<Texture2D> TextMesh::GetTexture() {
    // Fields set by the scene loader bypass the setters: a font or text without pixels counts as stale.
    if (!stale_ && (texture_ || text_.empty() || !font_)) {
        return texture_;
    }
    stale_ = false;
    // The old texture goes before the checks below, so clearing the text or font also removes its
    // pixels.
    if (texture_) {
        Object::DestroyImmediate(texture_);
        texture_ = nullptr;
    }
    Font* font = font_.Get();
    if (font == nullptr || text_.empty()) {
        return nullptr;
    }
    RenderSurface pixels = font->RenderText(text_, fontSize_, static_cast<int32_t>(alignment_));
    if (pixels.get_isEmpty()) {
        return nullptr;
    }
    // The size is read here, before the next line moves the pixels out.
    texture_ = NewObject<Texture2D>(pixels.get_width(), pixels.get_height());
    texture_->GetSurface() = std::move(pixels);
    texture_->set_filterMode(font->get_filterMode());
    texture_->set_wrapMode(TextureWrapMode::Clamp);
    texture_->set_name(get_name() + " text");
    return texture_;
}

std::array<Vector3, 4> TextMesh::GetLocalCorners() {
    const Ref<Texture2D> texture = GetTexture();
    // Ten pixels make one unit at character size 1, so a texture 200 pixels wide at character size
    // 0.5 is 10 units wide. Without a texture the box shrinks to a point.
    const float w = texture ? static_cast<float>(texture->get_width()) * characterSize_ / 10.0f : 0.0f;
    const float h = texture ? static_cast<float>(texture->get_height()) * characterSize_ / 10.0f : 0.0f;
    const int32_t anchor = static_cast<int32_t>(anchor_);
    // Anchor values run row by row from the top, three to a row. MiddleRight is 5, giving column 2
    // and row 1, so the box starts at (-w, -h / 2).
    const int32_t column = anchor % 3;
    const int32_t row = anchor / 3;
    const float x0 = column == 0 ? 0.0f : (column == 1 ? -w / 2.0f : -w);
    // The upper row hangs the box below the origin, since y0 is its bottom edge.
    const float y0 = row == 0 ? -h : (row == 1 ? -h / 2.0f : 0.0f);
    return {Vector3(x0, y0, 0.0f), Vector3(x0 + w, y0, 0.0f), Vector3(x0, y0 + h, 0.0f),
            Vector3(x0 + w, y0 + h, 0.0f)};
}

// The texture was made by this component, so it is destroyed along with it.
void TextMesh::OnDestroy() {
    if (texture_) {
        Object::DestroyImmediate(texture_);
        texture_ = nullptr;
    }
}

}  // namespace engine
