// TextGenerator: lays text out in a rectangle: lines, wrapping, alignment, best fit, and the quads and
// per-character metrics of the result.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/EnumTable.h"
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/object/Ref.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/FontAtlas.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Font;
class Texture2D;

/// Whether lines wrap at the rectangle's width.
ENUM_TABLE(HorizontalWrapMode, (Wrap, 0), (Overflow, 1))
/// Whether lines below the rectangle are dropped.
ENUM_TABLE(VerticalWrapMode, (Truncate, 0), (Overflow, 1))

/// What a layout depends on. Sizes are in canvas units; `scaleFactor` canvas units to pixels (glyphs
/// are drawn at `fontSize` x `scaleFactor` pixels).
struct TextGenerationSettings {
    Ref<Font> font;
    Color color = Color::white;
    int32_t fontSize = 14;
    float lineSpacing = 1.0f;
    /// Stored only: markup shows as typed.
    bool richText = true;
    float scaleFactor = 1.0f;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor textAnchor = TextAnchor::UpperLeft;
    bool resizeTextForBestFit = false;
    int32_t resizeTextMinSize = 10;
    int32_t resizeTextMaxSize = 40;
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    /// The rectangle's size.
    Vector2 generationExtents;
    /// The rectangle's pivot: results are relative to it.
    Vector2 pivot{0.5f, 0.5f};

    friend bool operator==(const TextGenerationSettings& a, const TextGenerationSettings& b) = default;
};

/// One UTF-16 unit of the text: where the cursor stands before it (x, and the top of its line) and how
/// far it advances. The second unit of a surrogate pair and line breaks advance nothing.
struct UICharInfo {
    Vector2 cursorPos;
    float charWidth = 0.0f;
};

/// One line: the UTF-16 index of its first unit, its height and the y of its top.
struct UILineInfo {
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
};

/// Lines break at '\n', and when wrapping, before a word that would not fit (spaces stay at the end of
/// the line they follow), between two characters either of which is Chinese, Japanese or Korean, and
/// inside a word longer than a line. Lines advance by `lineSpacing` x the font's line skip. Each line
/// is aligned on its own (trailing spaces do not count), the block as a whole vertically; offsets are
/// whole pixels. Truncation drops every line that does not fit entirely. Best fit takes the largest
/// size from the maximum down to the minimum at which every line fits (and, without wrapping, the
/// widest line too), else the minimum. Four vertices per visible character (top left, top right, bottom
/// right, bottom left); invalid UTF-8 shows U+FFFD. Main thread only.
class TextGenerator {
public:
    /// Lays `text` out; false when there is no font or it cannot be opened (the results are then empty).
    bool Populate(const std::string& text, const TextGenerationSettings& settings);
    /// The widest line without wrapping, in canvas units.
    float GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings);
    /// The height of the lines (wrapped at the extents' width when wrapping), in canvas units.
    float GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings);
    /// Forgets the results.
    void Invalidate();

    const std::vector<UIVertex>& get_verts() const noexcept { return verts_; }
    int32_t get_vertexCount() const noexcept { return static_cast<int32_t>(verts_.size()); }
    const std::vector<UICharInfo>& get_characters() const noexcept { return characters_; }
    int32_t get_characterCount() const noexcept { return static_cast<int32_t>(characters_.size()); }
    const std::vector<UILineInfo>& get_lines() const noexcept { return lines_; }
    int32_t get_lineCount() const noexcept { return static_cast<int32_t>(lines_.size()); }
    /// The size the last layout used (the best fit's choice).
    int32_t get_fontSizeUsedForBestFit() const noexcept { return fontSizeUsed_; }
    /// The atlas texture the vertices' coordinates refer to (null without visible characters).
    Ref<Texture2D> get_texture() const;
    /// Whether the last populate still holds for `text` and `settings` (and its atlas did not change).
    bool IsCurrent(const std::string& text, const TextGenerationSettings& settings) const;

private:
    struct Glyph {
        char32_t codePoint = 0;
        int32_t index = 0;  // UTF-16 index of the first unit
        int32_t units = 1;
        int32_t advance = 0;
        bool breakLine = false;
        bool space = false;
        bool cjk = false;
    };
    struct Line {
        size_t first = 0;  // glyphs [first, end)
        size_t end = 0;
        int32_t width = 0;  // pixels, trailing spaces left out
    };

    std::vector<Line> BreakLines(const std::vector<Glyph>& glyphs, bool wrap, float widthPixels) const;
    std::vector<Glyph> Decode(const std::string& text, FontAtlas& atlas) const;
    /// The atlas for `settings` at `fontSize`, or null.
    static FontAtlas* AtlasFor(const TextGenerationSettings& settings, int32_t fontSize);
    bool Fits(const std::string& text, const TextGenerationSettings& settings, int32_t fontSize);

    std::vector<UIVertex> verts_;
    std::vector<UICharInfo> characters_;
    std::vector<UILineInfo> lines_;
    int32_t fontSizeUsed_ = 0;
    Ref<Texture2D> texture_;
    uint64_t atlasVersion_ = 0;
    bool populated_ = false;
    std::string lastText_;
    TextGenerationSettings lastSettings_;
};

}  // namespace engine
