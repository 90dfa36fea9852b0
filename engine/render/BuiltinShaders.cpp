// The built-in shaders' definitions.
#include "engine/render/BuiltinShaders.h"

#include "engine/render/Material.h"
#include "engine/render/MaterialView.h"
#include "engine/render/Shader.h"

namespace engine {
namespace {

// Builds shader definitions as data plus a fragment lambda and hands them to the shader registry.
// Each builder fills in a name, properties and a single pass, adds tags and a queue where they
// matter, and leaves the rest at the defaults of the definition types. The lambdas read textures
// and colours through the material view passed to them, so one definition can serve many
// materials.
ShaderPropertyDef TextureProperty(const char* name) {
    return ShaderPropertyDef{name, ShaderPropertyKind::Texture, Vector4::zero};
}

ShaderPropertyDef ColorProperty(const char* name, const Vector4& value) {
    return ShaderPropertyDef{name, ShaderPropertyKind::Color, value};
}

// Texture x vertex colour x _Color, alpha blended, both faces, no depth.
ShaderDef TintedTransparent(const char* name, bool fontAlpha) {
    ShaderDef def;
    def.name = name;
    def.properties = {TextureProperty(Material::kMainTex), ColorProperty(Material::kColor, Vector4::one)};
    def.tags = {{"Queue", "Transparent"}, {"RenderType", "Transparent"}};
    def.renderQueue = 3000;
    ShaderPass pass;
    pass.blend = BlendMode::Alpha;
    pass.cull = CullMode::Off;
    pass.depthTest = false;
    pass.depthWrite = false;
    // The flag is captured by value because the lambda lives on in the definition after this
    // function has returned.
    pass.fragment = [fontAlpha](const Fragment& f, const MaterialView& m, const RenderContext&) {
        const Color texel = m.Sample(Material::kMainTex, f.uv);
        const Color tint = f.color * m.GetColor(Material::kColor);
        // A font texture gives only coverage: its colour is ignored and its alpha scales the
        // tint's. A tint alpha of 0.5 and a texel alpha of 0.5 give 0.25.
        if (fontAlpha) {
            return Color(tint.r, tint.g, tint.b, tint.a * texel.a);
        }
        return texel * tint;
    };
    def.passes.push_back(std::move(pass));
    return def;
}

ShaderDef Unlit(const char* name, bool textured) {
    ShaderDef def;
    def.name = name;
    if (textured) {
        def.properties = {TextureProperty(Material::kMainTex)};
    } else {
        def.properties = {ColorProperty(Material::kColor, Vector4::one)};
    }
    def.tags = {{"RenderType", "Opaque"}};
    def.renderQueue = 2000;
    ShaderPass pass;
    // Reads only the property declared above for the same flag, and ignores the vertex colour.
    pass.fragment = [textured](const Fragment& f, const MaterialView& m, const RenderContext&) {
        return textured ? m.Sample(Material::kMainTex, f.uv) : m.GetColor(Material::kColor);
    };
    def.passes.push_back(std::move(pass));
    return def;
}

ShaderDef BlitCopy() {
    ShaderDef def;
    def.name = BuiltinShaders::kBlitCopy;
    def.properties = {TextureProperty(Material::kMainTex)};
    ShaderPass pass;
    // With culling and depth off, the copy is written whatever the winding of its geometry or the
    // depth already in the target.
    pass.cull = CullMode::Off;
    pass.depthTest = false;
    pass.depthWrite = false;
    pass.fragment = [](const Fragment& f, const MaterialView& m, const RenderContext&) {
        return m.Sample(Material::kMainTex, f.uv);
    };
    def.passes.push_back(std::move(pass));
    return def;
}

ShaderDef ColorSky() {
    ShaderDef def;
    def.name = BuiltinShaders::kColorSky;
    // Same red, green and blue as a camera's default background colour, but with alpha 1 instead
    // of 0.
    def.properties = {ColorProperty("_Tint", Vector4(0.19215687f, 0.3019608f, 0.4745098f, 1.0f))};
    def.tags = {{"Queue", "Background"}, {"RenderType", "Background"}};
    def.renderQueue = 1000;
    ShaderPass pass;
    pass.cull = CullMode::Off;
    pass.depthTest = false;
    // Leaving depth unwritten keeps the sky from hiding geometry that is drawn after it.
    pass.depthWrite = false;
    pass.fragment = [](const Fragment&, const MaterialView& m, const RenderContext&) {
        return m.GetColor("_Tint");
    };
    def.passes.push_back(std::move(pass));
    return def;
}

}  // namespace

void BuiltinShaders::RegisterAll() {
    static bool registered = false;
    if (registered) {
        return;
    }
    // Set before the registrations, so a call that came back here from one of them would return at
    // once.
    registered = true;
    Shader::Register(TintedTransparent(kSpriteDefault, false));
    Shader::Register(TintedTransparent(kUiDefault, false));
    Shader::Register(TintedTransparent(kUiFont, true));
    Shader::Register(Unlit(kUnlitTexture, true));
    Shader::Register(Unlit(kUnlitColor, false));
    Shader::Register(BlitCopy());
    Shader::Register(ColorSky());
}

}  // namespace engine
