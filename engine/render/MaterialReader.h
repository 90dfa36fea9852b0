// MaterialReader: material files (material/1): a built-in or registered shader and property values.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class MaterialReader {
public:
    /// The material of a material file. Each property must be declared by the shader: a number for a
    /// float, `[r, g, b, a]` for a colour, `[x, y, z, w]` for a vector, an asset reference (a texture
    /// or a sheet, whose texture it takes) for a texture. Optional `renderQueue` and `keywords`. Raises
    /// `ContentError` for an unknown shader or property and a value of the wrong kind.
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
