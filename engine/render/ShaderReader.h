// ShaderReader: shader files (shader/1), which name a registered shader so scenes can refer to it.
#pragma once

#include <string>

#include "engine/scene/AssetDatabase.h"

namespace engine {

class ShaderReader {
public:
    /// The shader named by `{"format": "shader/1", "name": "<registered name>"}`; raises `ContentError`
    /// for a name no shader is registered under.
    static LoadedAsset Read(const ContentDocument& document, const std::string& path);
};

}  // namespace engine
