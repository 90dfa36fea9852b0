// BuiltinShaders: the renderer's own shaders: sprites, UI, font, unlit, blit copy and colour sky.
#pragma once

namespace engine {

class BuiltinShaders {
public:
    static constexpr const char* kSpriteDefault = "Sprites/Default";
    static constexpr const char* kUiDefault = "UI/Default";
    static constexpr const char* kUiFont = "UI/Font";
    static constexpr const char* kUnlitTexture = "Unlit/Texture";
    static constexpr const char* kUnlitColor = "Unlit/Color";
    static constexpr const char* kBlitCopy = "Hidden/BlitCopy";
    static constexpr const char* kColorSky = "Skybox/Color";

    /// Registers every built-in once (later calls do nothing).
    static void RegisterAll();
};

}  // namespace engine
