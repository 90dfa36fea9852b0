// Glyph atlases: faces through SDL2_ttf, style files and fallbacks through fontconfig, shelf packing.
#include "engine/ui/FontAtlas.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <tuple>

#include "engine/base/StaticsRegistry.h"
#include "engine/math/Color32.h"
#include "engine/object/Object.h"
#include "engine/render/Font.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// Opens a font at one pixel size and style, then measures its characters and copies their visible
// pixels into one texture as they are asked for. For hands out cached atlases. Measure and Pack
// both go through EntryFor, which chooses a face once per character with FaceFor; Pack then
// renders the glyph, trims it and places it through Reserve. Reserve fills shelves left to right
// and top to bottom, calling Grow when the height runs out and StartOver once the texture is at
// its largest. Both raise version_, after which callers must fetch texture coordinates again
// through Pack.
constexpr int32_t kAtlasWidth = 512;
constexpr int32_t kFirstHeight = 128;
constexpr int32_t kMaxHeight = 4096;
// Added to the right of and below each box only, so neighbouring glyphs are kept one transparent
// pixel apart.
constexpr int32_t kPadding = 1;
constexpr size_t kMaxFallbacks = 64;

using AtlasKey = std::tuple<ObjectId, int32_t, int32_t>;

// The map owns the atlases. The second static runs its initialiser once, so the reset hook is
// registered a single time, on the first use.
std::map<AtlasKey, std::unique_ptr<FontAtlas>>& Atlases() {
    static std::map<AtlasKey, std::unique_ptr<FontAtlas>> atlases;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.ui.fontatlases", [] { FontAtlas::Reset(); });
        return true;
    }();
    (void)registered;
    return atlases;
}

bool EnsureTtf() {
    return TTF_WasInit() != 0 || TTF_Init() == 0;
}

// The file (and face index) fontconfig matches for `pattern`, and whether its weight and slant honour
// `style`; empty when none.
struct StyleMatch {
    std::string file;
    int32_t index = 0;
    bool bold = false;
    bool italic = false;
    std::vector<std::string> families;
};

// Asks fontconfig for the closest font. A match may belong to another family or lack the style, so
// the result carries the facts Open needs to accept or reject it.
StyleMatch MatchStyle(const std::string& family, FontStyle style) {
    StyleMatch match;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return match;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    if (style == FontStyle::Bold || style == FontStyle::BoldAndItalic) {
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_BOLD);
    }
    if (style == FontStyle::Italic || style == FontStyle::BoldAndItalic) {
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ITALIC);
    }
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, pattern, &result);
    if (found != nullptr) {
        FcChar8* path = nullptr;
        int index = 0;
        // These defaults stand when the matched pattern has no such property, because a failed
        // FcPatternGetInteger leaves its output untouched.
        int weight = FC_WEIGHT_REGULAR;
        int slant = FC_SLANT_ROMAN;
        if (FcPatternGetString(found, FC_FILE, 0, &path) == FcResultMatch && path != nullptr) {
            match.file = reinterpret_cast<const char*>(path);
        }
        FcPatternGetInteger(found, FC_INDEX, 0, &index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(found, FC_SLANT, 0, &slant);
        FcChar8* name = nullptr;
        // A font can list several family names, so all are collected. Each is copied into a
        // std::string because the pattern owns the characters and is destroyed below.
        for (int i = 0; FcPatternGetString(found, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
            match.families.emplace_back(reinterpret_cast<const char*>(name));
        }
        match.index = index;
        match.bold = weight >= FC_WEIGHT_BOLD;
        // Oblique counts as italic too, since anything but roman passes.
        match.italic = slant != FC_SLANT_ROMAN;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return match;
}

// Compares without regard to ASCII case. The size check must come first: std::equal reads as many
// characters from `family` as `name` has.
bool SameFamily(const std::vector<std::string>& families, const std::string& family) {
    for (const std::string& name : families) {
        if (name.size() == family.size() &&
            std::equal(name.begin(), name.end(), family.begin(), [](char a, char b) {
                // The cast keeps bytes above 127 from reaching tolower as negative values, which
                // is undefined behaviour.
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return true;
        }
    }
    return false;
}

}  // namespace

struct FontAtlas::Face {
    TTF_Font* font = nullptr;
    int32_t ascent = 0;
    ~Face() {
        if (font != nullptr) {
            TTF_CloseFont(font);
        }
    }
};

struct FontAtlas::Fallback {
    std::string file;
    int32_t index = 0;
    // Holds its own reference, taken with FcCharSetCopy, so it outlives the font set it was read
    // from.
    FcCharSet* characters = nullptr;
    ~Fallback() {
        if (characters != nullptr) {
            FcCharSetDestroy(characters);
        }
    }
};

FontAtlas* FontAtlas::For(Font& font, int32_t pixelSize, FontStyle style) {
    // Clamping comes before the key is built, so sizes 0 and 1 share one atlas, as do 600 and 512.
    pixelSize = std::clamp(pixelSize, 1, 512);
    const AtlasKey key(font.GetObjectId(), pixelSize, static_cast<int32_t>(style));
    auto& atlases = Atlases();
    const auto found = atlases.find(key);
    if (found != atlases.end()) {
        return found->second.get();
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    // A failed atlas is not stored, so the next call with the same key tries to open the font
    // again.
    if (!atlas->Open(font, pixelSize, style)) {
        return nullptr;
    }
    // The raw pointer is taken before the move. It stays valid as the map grows, until Reset
    // clears the map.
    FontAtlas* made = atlas.get();
    atlases.emplace(key, std::move(atlas));
    return made;
}

void FontAtlas::Reset() {
    for (auto& [key, atlas] : Atlases()) {
        (void)key;
        // Textures are destroyed here because the atlas destructor leaves them alone. Pointers
        // handed out by For dangle after the clear that follows.
        Object::DestroyImmediate(atlas->texture_);
    }
    Atlases().clear();
}

// The texture is an engine object like any other: the object table frees it (atlases may outlive the
// table at the process's end, so they do not reach into it here).
FontAtlas::~FontAtlas() = default;

bool FontAtlas::Open(Font& font, int32_t pixelSize, FontStyle style) {
    if (!EnsureTtf()) {
        return false;
    }
    // Family and size must be set before any face is opened: MatchStyle and ReadFallbackList use
    // the family, OpenFace the size.
    family_ = font.get_family();
    pixelSize_ = pixelSize;
    style_ = style;
    int32_t synthesized = TTF_STYLE_NORMAL;
    std::string file = font.get_file();
    int32_t index = 0;
    if (style != FontStyle::Normal) {
        const bool wantBold = style == FontStyle::Bold || style == FontStyle::BoldAndItalic;
        const bool wantItalic = style == FontStyle::Italic || style == FontStyle::BoldAndItalic;
        const StyleMatch match = MatchStyle(family_, style);
        const bool own = !match.file.empty() && SameFamily(match.families, family_);
        // The style file must be of the same family and have every trait asked for. If
        // BoldAndItalic finds only a bold file, the font's own file is kept and both traits are
        // synthesized, rather than mixing a real bold with a drawn slant.
        if (own && (match.bold || !wantBold) && (match.italic || !wantItalic)) {
            file = match.file;
            index = match.index;
        } else {
            synthesized = (wantBold ? TTF_STYLE_BOLD : 0) | (wantItalic ? TTF_STYLE_ITALIC : 0);
        }
    }
    primary_ = OpenFace(file, index, synthesized);
    if (primary_ == nullptr) {
        return false;
    }
    ascent_ = primary_->ascent;
    // At least 1, so that lines always advance.
    lineSkip_ = std::max(1, TTF_FontLineSkip(primary_->font));
    return true;
}

// Returns null and stores nothing when the file cannot be opened. Otherwise faces_ owns the face,
// and the returned pointer survives growth of the vector because each face is allocated
// separately.
FontAtlas::Face* FontAtlas::OpenFace(const std::string& file, int32_t index, int32_t synthesizedStyle) {
    TTF_Font* opened = TTF_OpenFontIndex(file.c_str(), pixelSize_, index);
    if (opened == nullptr) {
        return nullptr;
    }
    TTF_SetFontHinting(opened, TTF_HINTING_LIGHT);
    TTF_SetFontKerning(opened, 0);
    TTF_SetFontStyle(opened, synthesizedStyle);
    auto face = std::make_unique<Face>();
    face->font = opened;
    // Read after the hinting and style are set, so that it belongs to the face as it will be
    // drawn.
    face->ascent = TTF_FontAscent(opened);
    faces_.push_back(std::move(face));
    return faces_.back().get();
}

void FontAtlas::ReadFallbackList() {
    // Set before anything can fail, so an unavailable fontconfig gives an empty list instead of a
    // new attempt for each missing character.
    fallbackListRead_ = true;
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return;
    }
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family_.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off, so fonts that add no new characters to those before them stay in
    // the list.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    if (sorted != nullptr) {
        // Entries skipped for want of a file or character set do not count towards the limit.
        for (int i = 0; i < sorted->nfont && fallbackList_.size() < kMaxFallbacks; ++i) {
            FcChar8* path = nullptr;
            FcCharSet* characters = nullptr;
            int index = 0;
            if (FcPatternGetString(sorted->fonts[i], FC_FILE, 0, &path) != FcResultMatch || path == nullptr ||
                FcPatternGetCharSet(sorted->fonts[i], FC_CHARSET, 0, &characters) != FcResultMatch) {
                continue;
            }
            FcPatternGetInteger(sorted->fonts[i], FC_INDEX, 0, &index);
            auto fallback = std::make_unique<Fallback>();
            fallback->file = reinterpret_cast<const char*>(path);
            fallback->index = index;
            fallback->characters = FcCharSetCopy(characters);
            fallbackList_.push_back(std::move(fallback));
        }
        FcFontSetDestroy(sorted);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
}

// Tries the primary face, then the remembered answers, then the fallback list in fontconfig's
// order. A character found nowhere is remembered with the primary face, so the search is not
// repeated for it.
FontAtlas::Face* FontAtlas::FaceFor(char32_t codePoint) {
    if (TTF_GlyphIsProvided32(primary_->font, codePoint) != 0) {
        return primary_;
    }
    const auto known = fallbacks_.find(codePoint);
    if (known != fallbacks_.end()) {
        return known->second;
    }
    if (!fallbackListRead_) {
        ReadFallbackList();
    }
    Face* face = primary_;
    for (const std::unique_ptr<Fallback>& fallback : fallbackList_) {
        if (FcCharSetHasChar(fallback->characters, codePoint) == FcFalse) {
            continue;
        }
        // One face per fallback file, opened the first time it serves.
        const std::string key = fallback->file + "#" + std::to_string(fallback->index);
        auto opened = facesByFile_.find(key);
        if (opened == facesByFile_.end()) {
            // A null face is stored as well, so a file that fails to open is tried only once.
            opened =
                facesByFile_
                    .emplace(key, OpenFace(fallback->file, fallback->index, TTF_GetFontStyle(primary_->font)))
                    .first;
        }
        // The character set only preselects; the opened face has the final word, and the search
        // goes on if it lacks the glyph.
        if (opened->second != nullptr && TTF_GlyphIsProvided32(opened->second->font, codePoint) != 0) {
            face = opened->second;
            break;
        }
    }
    fallbacks_.emplace(codePoint, face);
    return face;
}

FontAtlas::Entry& FontAtlas::EntryFor(char32_t codePoint) {
    // References to map elements survive later insertions, so the entry, and the GlyphInfo
    // returned from it, stays in place while the atlas lives.
    Entry& entry = entries_[codePoint];
    if (entry.measured) {
        return entry;
    }
    entry.measured = true;
    entry.face = FaceFor(codePoint);
    int minX = 0;
    int maxX = 0;
    int minY = 0;
    int maxY = 0;
    int advance = 0;
    // When the metrics cannot be read the advance stays 0.
    if (TTF_GlyphMetrics32(entry.face->font, codePoint, &minX, &maxX, &minY, &maxY, &advance) == 0) {
        entry.info.advance = advance;
    }
    return entry;
}

const GlyphInfo& FontAtlas::Measure(char32_t codePoint) {
    return EntryFor(codePoint).info;
}

const GlyphInfo& FontAtlas::Pack(char32_t codePoint) {
    Entry& entry = EntryFor(codePoint);
    if (entry.packed) {
        return entry.info;
    }
    // Set before rendering, so a blank or undrawable glyph is not rendered on each call. Such a
    // glyph keeps its advance and a box of zero size.
    entry.packed = true;
    SDL_Surface* drawn =
        TTF_RenderGlyph32_Blended(entry.face->font, codePoint, SDL_Color{255, 255, 255, 255});
    if (drawn == nullptr) {
        return entry.info;
    }
    // The visible box of the drawn glyph; the surface's left edge lies at the pen plus the glyph's left
    // bearing when that is negative, its top at the face's ascent above the baseline.
    SDL_LockSurface(drawn);
    // The box starts inside out, so a glyph without visible pixels leaves x1 below x0 and skips
    // the packing.
    int32_t x0 = drawn->w;
    int32_t y0 = drawn->h;
    int32_t x1 = -1;
    int32_t y1 = -1;
    const auto alphaAt = [&](int32_t x, int32_t y) {
        // Rows are found through the pitch, since they may be longer than the width times four
        // bytes.
        const auto* row =
            static_cast<const uint8_t*>(drawn->pixels) + static_cast<ptrdiff_t>(y) * drawn->pitch;
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + static_cast<ptrdiff_t>(x) * 4, 4);
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        uint8_t a = 0;
        SDL_GetRGBA(pixel, drawn->format, &r, &g, &b, &a);
        return a;
    };
    for (int32_t y = 0; y < drawn->h; ++y) {
        for (int32_t x = 0; x < drawn->w; ++x) {
            if (alphaAt(x, y) != 0) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 >= x0 && y1 >= y0) {
        int minX = 0;
        int maxX = 0;
        int minY = 0;
        int maxY = 0;
        int advance = 0;
        TTF_GlyphMetrics32(entry.face->font, codePoint, &minX, &maxX, &minY, &maxY, &advance);
        const int32_t width = x1 - x0 + 1;
        const int32_t height = y1 - y0 + 1;
        int32_t atX = 0;
        int32_t atY = 0;
        if (Reserve(width, height, atX, atY)) {
            // Fetched only after Reserve, which may have replaced the texture.
            RenderSurface& surface = texture_->GetSurface();
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    // Boxes are measured from the top while surface rows count from the bottom:
                    // with a height of 128, box row 0 goes to surface row 127.
                    surface.SetPixel(atX + x, height_ - 1 - (atY + y),
                                     Color32(255, 255, 255, alphaAt(x0 + x, y0 + y)));
                }
            }
            // With minX -2 and x0 0 the box starts 2 pixels left of the pen; with minX 3 and x0 3
            // it starts 3 to the right.
            entry.info.left = std::min(0, minX) + x0;
            // An ascent of 20 with 5 empty rows on top puts the box's top 15 pixels above the
            // baseline.
            entry.info.top = entry.face->ascent - y0;
            entry.info.width = width;
            entry.info.height = height;
            // RefreshUv reads this position and the width and height above, so they must be stored
            // first.
            atlasBoxes_[codePoint] = {atX, atY};
            RefreshUv(codePoint, entry);
        }
    }
    SDL_UnlockSurface(drawn);
    SDL_FreeSurface(drawn);
    return entry.info;
}

Ref<Texture2D> FontAtlas::get_texture() const {
    return texture_;
}

bool FontAtlas::Reserve(int32_t width, int32_t height, int32_t& x, int32_t& y) {
    // With the padding, the widest glyph that fits is 511 pixels.
    const int32_t w = width + kPadding;
    const int32_t h = height + kPadding;
    if (w > kAtlasWidth || h > kMaxHeight) {
        return false;
    }
    if (!texture_) {
        Grow(kFirstHeight);
    }
    // At shelfX_ 500 a box of w 20 would end at 520, so the shelf is closed and the next one
    // starts below its tallest box.
    if (shelfX_ + w > kAtlasWidth) {
        shelfY_ += shelfHeight_;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    // One doubling may not be enough: a first box with h 300 takes the height from 128 to 256 and
    // then 512. At the largest height the atlas is emptied instead, and the box lands at the
    // origin, where the check above guarantees it fits.
    while (shelfY_ + h > height_) {
        if (height_ >= kMaxHeight) {
            StartOver();
            break;
        }
        Grow(height_ * 2);
    }
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Also makes the first texture, when there is nothing to copy.
void FontAtlas::Grow(int32_t height) {
    const Ref<Texture2D> grown = NewObject<Texture2D>(kAtlasWidth, height);
    grown->set_name(family_ + " " + std::to_string(pixelSize_) + " atlas");
    RenderSurface& surface = grown->GetSurface();
    surface.Clear(Color32(255, 255, 255, 0));
    if (texture_) {
        // Rows keep their distance from the top.
        const RenderSurface& old = texture_->GetSurface();
        for (int32_t row = 0; row < height_; ++row) {
            for (int32_t x = 0; x < kAtlasWidth; ++x) {
                // Growing from 128 to 256 moves row 127 to 255, so the positions in atlasBoxes_
                // remain correct and only the coordinates need computing again.
                surface.SetPixel(x, height - 1 - row, old.GetPixel(x, height_ - 1 - row));
            }
        }
        Object::DestroyImmediate(texture_);
    }
    texture_ = grown;
    width_ = kAtlasWidth;
    height_ = height;
    ++version_;
    // The v coordinates are divided by the height, so every packed glyph's change with it.
    for (auto& [codePoint, entry] : entries_) {
        if (entry.packed) {
            RefreshUv(codePoint, entry);
        }
    }
}

void FontAtlas::StartOver() {
    texture_->GetSurface().Clear(Color32(255, 255, 255, 0));
    for (auto& [codePoint, entry] : entries_) {
        (void)codePoint;
        // Metrics and chosen faces are kept; only the pixels are lost, and the next Pack renders
        // them again.
        entry.packed = false;
    }
    atlasBoxes_.clear();
    shelfX_ = 0;
    shelfY_ = 0;
    shelfHeight_ = 0;
    ++version_;
}

void FontAtlas::RefreshUv(char32_t codePoint, Entry& entry) {
    const auto box = atlasBoxes_.find(codePoint);
    // Glyphs marked as packed but without a box, such as blanks, keep their coordinates.
    if (box == atlasBoxes_.end() || height_ == 0) {
        return;
    }
    const float w = static_cast<float>(width_);
    const float h = static_cast<float>(height_);
    const float x = static_cast<float>(box->second.first);
    const float top = static_cast<float>(box->second.second);
    // A 12 pixel high box 20 from the top of a 128 high texture spans v from 96/128 = 0.75 to
    // 108/128 = 0.84375.
    entry.info.uvMin = Vector2(x / w, (h - top - static_cast<float>(entry.info.height)) / h);
    entry.info.uvMax = Vector2((x + static_cast<float>(entry.info.width)) / w, (h - top) / h);
}

}  // namespace engine
