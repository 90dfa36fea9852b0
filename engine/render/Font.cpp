// Fonts through fontconfig and SDL2_ttf.
#include "engine/render/Font.h"

#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Material.h"
#include "engine/render/Texture2D.h"

namespace engine {
namespace {

// The file fontconfig matches best for `family`, or "". A configuration of its own, dropped after the
// match: fonts are looked up rarely (once per font asset) and fontconfig's process-wide one is never freed.
std::string MatchFamily(const std::string& family) {
    // Finds a font file for a family name with fontconfig, opens it through SDL_ttf at the pixel
    // sizes asked for and draws text into surfaces. Create stores the file path and throws if
    // there is none, while RenderText opens a face on first use and returns an empty surface if
    // that fails. Open faces are kept by size until their font is destroyed.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr) {
        return {};
    }
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(family.c_str()));
    if (pattern == nullptr) {
        FcConfigDestroy(config);
        return {};
    }
    // Both substitutions must come before the match: they apply the configuration's rules and fill
    // in what the name leaves out.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    std::string file;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        path != nullptr) {
        // path points into match, so it is copied before the pattern is destroyed.
        file = reinterpret_cast<const char*>(path);
    }
    if (match != nullptr) {
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return file;
}

void EnsureTtf() {
    // TTF_Init counts its calls, so it is made only while the library is not running.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        throw InvalidOperationError(std::string("Font: cannot start the font library: ") + TTF_GetError());
    }
}

}  // namespace

// Owns the open faces, so its map must hold no null entry when it is destroyed.
struct Font::Faces {
    std::map<int32_t, TTF_Font*> bySize;
    ~Faces() {
        for (auto& [size, face] : bySize) {
            TTF_CloseFont(face);
        }
    }
};

Font::Font() : faces_(std::make_unique<Faces>()) {}

// Defaulted here because unique_ptr needs the complete Faces type to delete it.
Font::~Font() = default;

Ref<Font> Font::Create(std::string family, int32_t size, FilterMode filter) {
    if (size < 1 || size > 512) {
        throw ArgumentError("Font::Create: size " + std::to_string(size) + " is outside 1..512");
    }
    std::string file = MatchFamily(family);
    if (file.empty()) {
        throw FileNotFoundError("Font::Create: no font file matches '" + family + "'");
    }
    Ref<Font> font = NewObject<Font>();
    // Copies the family before the next line moves it away.
    font->set_name(family);
    font->family_ = std::move(family);
    font->size_ = size;
    font->filter_ = filter;
    font->file_ = std::move(file);
    return font;
}

Ref<Material> Font::get_material() {
    if (!material_) {
        material_ = NewObject<Material>(Shader::Find(BuiltinShaders::kUiFont));
        material_->set_name(get_name() + " Material");
        // Stands for the glyph textures drawn with it: they take its filter mode.
        const Ref<Texture2D> texture = NewObject<Texture2D>(1, 1);
        texture->set_name(get_name() + " Font Texture");
        texture->set_filterMode(filter_);
        material_->set_mainTexture(texture);
    }
    return material_;
}

RenderSurface Font::RenderText(std::string_view text, int32_t size, int32_t alignment) {
    // A size of 0 or less means the font's own: 0 with size_ 24 gives 24, and 600 is cut to 512.
    const int32_t pixels = std::clamp(size > 0 ? size : size_, 1, 512);
    if (text.empty()) {
        return RenderSurface();
    }
    EnsureTtf();
    // For a new size this inserts a null entry, and the reference lets the open below fill it in
    // place.
    TTF_Font*& face = faces_->bySize[pixels];
    if (face == nullptr) {
        face = TTF_OpenFont(file_.c_str(), pixels);
        if (face == nullptr) {
            // Takes the null entry out again so that a later call retries. face dangles from here
            // on, hence the return.
            faces_->bySize.erase(pixels);
            return RenderSurface();
        }
    }
    std::vector<SDL_Surface*> lines;
    size_t start = 0;
    int32_t width = 1;
    const int32_t lineHeight = std::max(1, TTF_FontLineSkip(face));
    // The <= keeps a last empty line: "a\n" has size 2, so a second round starts at 2 and adds
    // one.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const std::string line(text.substr(start, end - start));
        // A null holds the place of an empty line, and of one that failed to draw, so the lines
        // below keep their height.
        SDL_Surface* drawn = line.empty()
                                 ? nullptr
                                 : TTF_RenderUTF8_Blended(face, line.c_str(), SDL_Color{255, 255, 255, 255});
        lines.push_back(drawn);
        if (drawn != nullptr) {
            width = std::max(width, drawn->w);
        }
        start = end + 1;
    }
    const int32_t height = lineHeight * static_cast<int32_t>(lines.size());
    RenderSurface surface;
    // With an invalid size the surface stays empty, but the lines are still freed below.
    if (RenderSurface::IsValidSize(width, height)) {
        surface = RenderSurface(width, height, false);
        for (size_t i = 0; i < lines.size(); ++i) {
            SDL_Surface* line = lines[i];
            if (line == nullptr) {
                continue;
            }
            // For width 100 and a line of 40, alignment 1 gives x = 30, 2 gives 60 and any other
            // value 0.
            const int32_t x = alignment == 1 ? (width - line->w) / 2 : (alignment == 2 ? width - line->w : 0);
            SDL_Rect at{x, static_cast<int>(i) * lineHeight, line->w, line->h};
            // Copies colour and alpha unchanged; blending would mix the soft glyph edges with the
            // blank surface.
            SDL_SetSurfaceBlendMode(line, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(line, nullptr, surface.get_surface(), &at);
        }
    }
    // The caller owns the surfaces SDL_ttf returns.
    for (SDL_Surface* line : lines) {
        if (line != nullptr) {
            SDL_FreeSurface(line);
        }
    }
    return surface;
}

}  // namespace engine
