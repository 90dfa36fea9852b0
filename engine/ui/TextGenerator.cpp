// Text layout: decoding to glyphs, line breaking, alignment, truncation, best fit and the output.
#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Text.h"
#include "engine/math/Mathf.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Turns a UTF-8 string into quads, per-character cursor data and line records for a rectangle.
// Populate settles the font size, decodes the text to glyphs with advances from the atlas of that
// size, breaks them into lines, then places them and packs the visible ones into the atlas. Layout
// runs in atlas pixels and is divided by the scale on output. The preferred-size queries share the
// decoding and breaking steps but leave the stored results alone. IsCurrent compares the
// remembered text, settings and atlas version, so a caller can tell when to populate again.
bool IsCjk(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

// Relies on the anchor values running row by row, three to a row: value 5 gives column 2 (right)
// here and row 1 (middle) in Row.
int32_t Column(TextAnchor anchor) {
    return static_cast<int32_t>(anchor) % 3;
}

int32_t Row(TextAnchor anchor) {
    return static_cast<int32_t>(anchor) / 3;
}

// The size in whole pixels, kept within 1 to 512: size 14 at scale 1.5 gives 21.
int32_t PixelSize(const TextGenerationSettings& settings, int32_t fontSize) {
    return std::clamp(Mathf::RoundToInt(static_cast<float>(fontSize) * settings.scaleFactor), 1, 512);
}

// Results are divided by this, so a zero, negative, infinite or NaN scale factor becomes 1.
float Scale(const TextGenerationSettings& settings) {
    return settings.scaleFactor > 0.0f && std::isfinite(settings.scaleFactor) ? settings.scaleFactor : 1.0f;
}

}  // namespace

FontAtlas* TextGenerator::AtlasFor(const TextGenerationSettings& settings, int32_t fontSize) {
    Font* font = settings.font.Get();
    if (font == nullptr) {
        return nullptr;
    }
    return FontAtlas::For(*font, PixelSize(settings, fontSize), settings.fontStyle);
}

// Glyph indices count UTF-16 units, not bytes or code points, because characters_ is indexed that
// way: 'a', U+1F600, 'b' get the indices 0, 1 and 3.
std::vector<TextGenerator::Glyph> TextGenerator::Decode(const std::string& text, FontAtlas& atlas) const {
    std::vector<Glyph> glyphs;
    int32_t index = 0;
    for (size_t at = 0; at < text.size();) {
        const Utf8Char decoded = DecodeUtf8Char(text, at);
        // A zero size would leave `at` where it is and loop forever.
        if (decoded.size == 0) {
            break;
        }
        at += decoded.size;
        Glyph glyph;
        glyph.codePoint = decoded.codePoint;
        glyph.index = index;
        glyph.units = decoded.codePoint > 0xFFFF ? 2 : 1;
        index += glyph.units;
        glyph.breakLine = decoded.codePoint == U'\n';
        glyph.space = decoded.codePoint == U' ' || decoded.codePoint == U'\t' || decoded.codePoint == 0x3000;
        glyph.cjk = IsCjk(decoded.codePoint);
        // Line breaks and carriage returns stay in the list with advance 0, so the indices after
        // them still match the text.
        if (!glyph.breakLine && decoded.codePoint != U'\r') {
            glyph.advance = atlas.Measure(decoded.codePoint).advance;
        }
        glyphs.push_back(glyph);
    }
    return glyphs;
}

// Greedy, in one pass: `x` is the width of the open line from `start` to glyph i, and `lastBreak`
// the latest place it may be split. The result holds at least one line, which lets callers compute
// size() - 1.
std::vector<TextGenerator::Line> TextGenerator::BreakLines(const std::vector<Glyph>& glyphs, bool wrap,
                                                           float widthPixels) const {
    std::vector<Line> lines;
    // Trailing spaces and the line break stay in the range, so they get cursor data, but not in
    // the width, so they do not shift centred or right-aligned lines.
    const auto emit = [&](size_t first, size_t end) {
        Line line;
        line.first = first;
        line.end = end;
        size_t last = end;
        while (last > first && (glyphs[last - 1].space || glyphs[last - 1].breakLine)) {
            --last;
        }
        for (size_t i = first; i < last; ++i) {
            line.width += glyphs[i].advance;
        }
        lines.push_back(line);
    };
    // A line may end before glyph i when a space ends before it or either side is a CJK character.
    const auto breakable = [&](size_t i) {
        // Needs i >= 1; both uses test against `start` first.
        const Glyph& previous = glyphs[i - 1];
        const Glyph& glyph = glyphs[i];
        return (previous.space && !glyph.space) || previous.cjk || glyph.cjk;
    };
    constexpr size_t kNone = static_cast<size_t>(-1);
    size_t start = 0;
    size_t lastBreak = kNone;
    int32_t x = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& glyph = glyphs[i];
        // The break character belongs to the line it ends.
        if (glyph.breakLine) {
            emit(start, i + 1);
            start = i + 1;
            lastBreak = kNone;
            x = 0;
            continue;
        }
        if (i > start && breakable(i)) {
            lastBreak = i;
        }
        // A space never starts a new line, so spaces may run past the width. Requiring i > start
        // gives each wrapped line at least one glyph, even when the width is zero.
        if (wrap && i > start && !glyph.space && static_cast<float>(x + glyph.advance) > widthPixels) {
            if (lastBreak != kNone && lastBreak > start) {
                emit(start, lastBreak);
                start = lastBreak;
                lastBreak = kNone;
                x = 0;
                // Glyphs between the break and i move to the new line, so its width and break
                // places are worked out again. With glyphs 10 wide and a width of 50, "aaa bbbb"
                // overflows at glyph 5: glyphs 0 to 3 are emitted and x restarts at 10 for the 'b'
                // already passed.
                for (size_t j = start; j < i; ++j) {
                    x += glyphs[j].advance;
                    if (j > start && breakable(j)) {
                        lastBreak = j;
                    }
                }
            }
            // A word longer than a line breaks inside it.
            if (i > start && static_cast<float>(x + glyph.advance) > widthPixels) {
                emit(start, i);
                start = i;
                lastBreak = kNone;
                x = 0;
            }
        }
        x += glyph.advance;
    }
    // Emitted even when empty: empty text gives one line, and text ending in '\n' gets an empty
    // last line.
    emit(start, glyphs.size());
    return lines;
}

// Lays the text out at `fontSize` without storing anything. Each size has its own atlas and
// advances, so the lines are broken anew for every size tried.
bool TextGenerator::Fits(const std::string& text, const TextGenerationSettings& settings, int32_t fontSize) {
    FontAtlas* atlas = AtlasFor(settings, fontSize);
    if (atlas == nullptr) {
        return false;
    }
    const float scale = Scale(settings);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const float width = settings.generationExtents.x * scale;
    const float height = settings.generationExtents.y * scale;
    const std::vector<Glyph> glyphs = Decode(text, *atlas);
    const std::vector<Line> lines = BreakLines(glyphs, wrap, width);
    const float advance = static_cast<float>(atlas->get_lineSkip()) * settings.lineSpacing;
    // The last line counts its full line skip whatever the spacing: three lines with skip 20 and
    // spacing 1.5 take 30 x 2 + 20 = 80 pixels.
    const float block =
        advance * static_cast<float>(lines.size() - 1) + static_cast<float>(atlas->get_lineSkip());
    if (block > height) {
        return false;
    }
    // Wrapped lines were already broken at the width; a lone glyph wider than the rectangle still
    // counts as fitting.
    if (!wrap) {
        for (const Line& line : lines) {
            if (static_cast<float>(line.width) > width) {
                return false;
            }
        }
    }
    return true;
}

// The text and settings are remembered before the atlas is looked up, so a failed layout is
// remembered too and IsCurrent holds while there is still no atlas.
bool TextGenerator::Populate(const std::string& text, const TextGenerationSettings& settings) {
    Invalidate();
    lastText_ = text;
    lastSettings_ = settings;
    populated_ = true;
    int32_t fontSize = settings.fontSize;
    if (settings.resizeTextForBestFit) {
        // The bounds are forced into order: a minimum of 20 with a maximum of 10 tries only 20.
        const int32_t low = std::max(1, settings.resizeTextMinSize);
        const int32_t high = std::max(low, settings.resizeTextMaxSize);
        fontSize = low;
        // Every step is a full layout, so the default range of 10 to 40 can cost 31 of them. If
        // none fits, `fontSize` stays at the minimum.
        for (int32_t size = high; size >= low; --size) {
            if (Fits(text, settings, size)) {
                fontSize = size;
                break;
            }
        }
    }
    fontSizeUsed_ = fontSize;
    FontAtlas* atlas = AtlasFor(settings, fontSize);
    if (atlas == nullptr) {
        return false;
    }
    const float scale = Scale(settings);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const Vector2 extents = settings.generationExtents;
    const float widthPixels = extents.x * scale;
    const float heightPixels = extents.y * scale;
    const std::vector<Glyph> glyphs = Decode(text, *atlas);
    std::vector<Line> lines = BreakLines(glyphs, wrap, widthPixels);

    const int32_t lineSkip = atlas->get_lineSkip();
    const float advance = static_cast<float>(lineSkip) * settings.lineSpacing;
    size_t shown = lines.size();
    if (settings.verticalOverflow == VerticalWrapMode::Truncate) {
        shown = 0;
        // Counts the lines whose bottom is still inside: with skip 20, spacing 1 and height 50 the
        // bottoms are 20, 40 and 60, so two are shown.
        while (shown < lines.size() &&
               advance * static_cast<float>(shown) + static_cast<float>(lineSkip) <= heightPixels) {
            ++shown;
        }
    }
    // `shown` is unsigned, so shown - 1 would wrap around when no line fits.
    const float block =
        shown == 0 ? 0.0f : advance * static_cast<float>(shown - 1) + static_cast<float>(lineSkip);
    // Pixel space: x from the rectangle's left edge, y down from its top.
    float blockTop = 0.0f;
    // Aligns the shown lines only. When they overflow the rectangle, the top goes negative for
    // middle and bottom anchors and the text spills out above.
    switch (Row(settings.textAnchor)) {
        case 1:
            blockTop = std::floor((heightPixels - block) * 0.5f);
            break;
        case 2:
            blockTop = heightPixels - block;
            break;
        default:
            break;
    }
    // The rectangle's top left corner relative to the pivot, y up: a 200 x 100 rectangle with a
    // centred pivot gives (-100, 50).
    const float left = -settings.pivot.x * extents.x;
    const float top = (1.0f - settings.pivot.y) * extents.y;

    uint64_t version = atlas->get_version();
    // Each pass rebuilds all results, since quads from a first pass may hold old texture
    // coordinates. The second runs only if the atlas version changed during the first.
    for (int32_t attempt = 0; attempt < 2; ++attempt) {
        verts_.clear();
        characters_.assign(static_cast<size_t>(Utf16Length(text)), UICharInfo());
        lines_.clear();
        for (size_t l = 0; l < lines.size(); ++l) {
            const Line& line = lines[l];
            float offset = 0.0f;
            switch (Column(settings.textAnchor)) {
                case 1:
                    // Rounded down to a whole pixel: a 50 pixel line in 101 pixels starts at 25,
                    // not 25.5. A line wider than the rectangle gets a negative offset.
                    offset = std::floor((widthPixels - static_cast<float>(line.width)) * 0.5f);
                    break;
                case 2:
                    offset = std::floor(widthPixels - static_cast<float>(line.width));
                    break;
                default:
                    break;
            }
            const float lineTop = blockTop + advance * static_cast<float>(l);
            const float lineTopLocal = top - std::floor(lineTop) / scale;
            // Truncated lines get no line record or quads, but their characters still get cursor
            // data, so characters_ covers the whole text.
            const bool visible = l < shown;
            if (visible) {
                UILineInfo info;
                // An empty last line has no first glyph and starts at the text's length: the
                // second line of "a\n" starts at 2.
                info.startCharIdx = line.first < glyphs.size() ? glyphs[line.first].index : Utf16Length(text);
                info.height = Mathf::RoundToInt(static_cast<float>(lineSkip) / scale);
                info.topY = lineTopLocal;
                lines_.push_back(info);
            }
            const float baseline = std::floor(lineTop) + static_cast<float>(atlas->get_ascent());
            float pen = offset;
            for (size_t g = line.first; g < line.end; ++g) {
                const Glyph& glyph = glyphs[g];
                UICharInfo& info = characters_[static_cast<size_t>(glyph.index)];
                info.cursorPos = Vector2(left + pen / scale, lineTopLocal);
                info.charWidth = static_cast<float>(glyph.advance) / scale;
                // The second half of a surrogate pair puts the cursor after the character.
                if (glyph.units == 2) {
                    UICharInfo& second = characters_[static_cast<size_t>(glyph.index) + 1];
                    second.cursorPos =
                        Vector2(left + (pen + static_cast<float>(glyph.advance)) / scale, lineTopLocal);
                    second.charWidth = 0.0f;
                }
                if (visible && !glyph.breakLine && !glyph.space && glyph.codePoint != U'\r') {
                    const GlyphInfo& shape = atlas->Pack(glyph.codePoint);
                    // A glyph without pixels gets no quad but still advances the pen.
                    if (shape.width > 0 && shape.height > 0) {
                        const float x0 = left + (pen + static_cast<float>(shape.left)) / scale;
                        const float x1 = x0 + static_cast<float>(shape.width) / scale;
                        // `shape.top` is measured up from the baseline: with a baseline of 30 and
                        // a top of 12 the quad starts 18 pixels below the rectangle's top.
                        const float y0 = top - (baseline - static_cast<float>(shape.top)) / scale;
                        const float y1 = y0 - static_cast<float>(shape.height) / scale;
                        verts_.push_back(
                            {Vector3(x0, y0, 0.0f), settings.color, Vector2(shape.uvMin.x, shape.uvMax.y)});
                        verts_.push_back(
                            {Vector3(x1, y0, 0.0f), settings.color, Vector2(shape.uvMax.x, shape.uvMax.y)});
                        verts_.push_back(
                            {Vector3(x1, y1, 0.0f), settings.color, Vector2(shape.uvMax.x, shape.uvMin.y)});
                        verts_.push_back(
                            {Vector3(x0, y1, 0.0f), settings.color, Vector2(shape.uvMin.x, shape.uvMin.y)});
                    }
                }
                pen += static_cast<float>(glyph.advance);
            }
        }
        // Packing may have grown the atlas or started it over: coordinates taken before then are stale.
        if (atlas->get_version() == version) {
            break;
        }
        version = atlas->get_version();
    }
    atlasVersion_ = version;
    // Read after the last Pack, so it goes with the version just recorded.
    texture_ = atlas->get_texture();
    return true;
}

// Splits at '\n' only and uses the plain `fontSize`, not the best fit's choice.
float TextGenerator::GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings) {
    FontAtlas* atlas = AtlasFor(settings, settings.fontSize);
    if (atlas == nullptr) {
        return 0.0f;
    }
    int32_t widest = 0;
    for (const Line& line : BreakLines(Decode(text, *atlas), false, 0.0f)) {
        widest = std::max(widest, line.width);
    }
    return static_cast<float>(widest) / Scale(settings);
}

// Also ignores best fit. Empty text is one line high, since BreakLines returns at least one line.
float TextGenerator::GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings) {
    FontAtlas* atlas = AtlasFor(settings, settings.fontSize);
    if (atlas == nullptr) {
        return 0.0f;
    }
    const float scale = Scale(settings);
    const bool wrap = settings.horizontalOverflow == HorizontalWrapMode::Wrap;
    const size_t count = BreakLines(Decode(text, *atlas), wrap, settings.generationExtents.x * scale).size();
    const float advance = static_cast<float>(atlas->get_lineSkip()) * settings.lineSpacing;
    return (advance * static_cast<float>(count - 1) + static_cast<float>(atlas->get_lineSkip())) / scale;
}

// The remembered text and settings stay, but clearing `populated_` makes IsCurrent false until the
// next Populate.
void TextGenerator::Invalidate() {
    verts_.clear();
    characters_.clear();
    lines_.clear();
    texture_ = nullptr;
    populated_ = false;
}

Ref<Texture2D> TextGenerator::get_texture() const {
    return texture_;
}

bool TextGenerator::IsCurrent(const std::string& text, const TextGenerationSettings& settings) const {
    if (!populated_ || text != lastText_ || !(settings == lastSettings_)) {
        return false;
    }
    // Looked up at the size actually used, which best fit may have made different from
    // `settings.fontSize`. Having no atlas counts as current, so a text without a font is not laid
    // out again and again.
    FontAtlas* atlas = AtlasFor(settings, fontSizeUsed_);
    return atlas == nullptr || atlas->get_version() == atlasVersion_;
}

}  // namespace engine
