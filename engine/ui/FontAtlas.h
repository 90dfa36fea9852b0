// FontAtlas: the glyphs of one font at one pixel size and style: integer metrics and one texture they
// are packed into.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"

namespace engine {

class Font;
class Texture2D;

/// Bold and italic come from the family's own style files when fontconfig finds them, else they are
/// drawn slanted or thickened.
ENUM_TABLE(FontStyle, (Normal, 0), (Bold, 1), (Italic, 2), (BoldAndItalic, 3))

/// What a character looks like at the atlas's size: its advance, and the box of its visible pixels
/// relative to the pen on the baseline (y up). A character the font lacks comes from the first system
/// font fontconfig sorts after it that has it (Chinese texts in a Latin font), else shows the font's
/// own placeholder.
struct GlyphInfo {
    int32_t advance = 0;
    /// Left and top of the visible pixels from the pen, width and height (0 for blanks).
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    /// Texture coordinates of the box once packed (lower left and upper right).
    Vector2 uvMin;
    Vector2 uvMax;
};

/// SDL2_ttf faces with light hinting and no kerning (integer metrics, the same wherever the same font
/// packages are installed). The texture (white, coverage in alpha) is made on the first glyph that needs
/// packing and grows; `get_version` changes whenever earlier texture coordinates stop holding (a growth
/// or a full atlas starting over), so texts built before build again. Main thread only.
class FontAtlas {
public:
    /// The atlas of `font` at `pixelSize` (clamped to 1..512) and `style`, made on first use; null when
    /// the font's file cannot be opened.
    static FontAtlas* For(Font& font, int32_t pixelSize, FontStyle style);
    /// Drops every atlas (and their textures).
    static void Reset();

    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    int32_t get_pixelSize() const noexcept { return pixelSize_; }
    /// Pixels from the baseline to the top of the tallest glyphs.
    int32_t get_ascent() const noexcept { return ascent_; }
    /// Pixels from one line's top to the next one's.
    int32_t get_lineSkip() const noexcept { return lineSkip_; }

    /// The metrics of `codePoint` (no packing).
    const GlyphInfo& Measure(char32_t codePoint);
    /// The metrics with the glyph packed into the texture (its texture coordinates valid until the
    /// version changes).
    const GlyphInfo& Pack(char32_t codePoint);
    /// The texture (null until a glyph was packed).
    Ref<Texture2D> get_texture() const;
    uint64_t get_version() const noexcept { return version_; }

private:
    struct Face;
    struct Fallback;
    struct Entry {
        GlyphInfo info;
        Face* face = nullptr;
        bool measured = false;
        bool packed = false;
    };

    FontAtlas() = default;
    bool Open(Font& font, int32_t pixelSize, FontStyle style);
    Face* FaceFor(char32_t codePoint);
    Face* OpenFace(const std::string& file, int32_t index, int32_t synthesizedStyle);
    void ReadFallbackList();
    Entry& EntryFor(char32_t codePoint);
    /// Makes room for a `width` x `height` box; false when even a fresh texture of the largest size
    /// cannot hold it.
    bool Reserve(int32_t width, int32_t height, int32_t& x, int32_t& y);
    void Grow(int32_t height);
    void StartOver();
    void RefreshUv(char32_t codePoint, Entry& entry);

    std::string family_;
    int32_t pixelSize_ = 0;
    FontStyle style_ = FontStyle::Normal;
    int32_t ascent_ = 0;
    int32_t lineSkip_ = 0;
    Face* primary_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;
    std::map<char32_t, Entry> entries_;
    std::map<char32_t, Face*> fallbacks_;
    std::map<std::string, Face*> facesByFile_;
    std::map<char32_t, std::pair<int32_t, int32_t>> atlasBoxes_;
    bool fallbackListRead_ = false;
    std::vector<std::unique_ptr<Fallback>> fallbackList_;
    Ref<Texture2D> texture_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    int32_t shelfX_ = 0;
    int32_t shelfY_ = 0;
    int32_t shelfHeight_ = 0;
    uint64_t version_ = 1;
};

}  // namespace engine
