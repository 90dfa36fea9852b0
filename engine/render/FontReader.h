// FontReader: font files (font/1): a family found through the system font lookup, a size, a filter.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class FontReader {
public:
    /// The font of a font file; raises `ContentError` for a bad field or a family no font file matches.
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
