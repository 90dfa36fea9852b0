// ShaderDef: an effect written in C++: properties, tags, render queue and passes with fragment functions.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine {

class MaterialView;

/// How a pass's colour meets the target's.
enum class BlendMode : int32_t { Opaque = 0, Alpha = 1, Premultiplied = 2, Additive = 3, Multiply = 4 };
/// Which triangle faces a pass drops (front faces wind clockwise on screen).
enum class CullMode : int32_t { Off = 0, Back = 1, Front = 2 };
/// The kinds of shader properties.
enum class ShaderPropertyKind : int32_t { Float = 0, Color = 1, Vector = 2, Texture = 3 };

/// One declared property; a colour or vector default is `defaultValue`, a float its x; textures default
/// to none (sampled as white).
struct ShaderPropertyDef {
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    Vector4 defaultValue;
};

/// What a fragment function sees of one pixel.
struct Fragment {
    /// Texture coordinates (for blits and image effects the pixel centre over the target size).
    Vector2 uv;
    /// The interpolated vertex colour (a sprite renderer's colour, mesh colours, white by default).
    Color color = Color::white;
    /// The interpolated world position (zero for blits).
    Vector3 worldPosition;
    /// The pixel centre in target pixels from the bottom left.
    Vector2 screenPosition;
};

/// What a pass sees of the frame: global keywords, time, the target's size.
struct RenderContext {
    /// Globally enabled keywords (`Shader.EnableKeyword`).
    const std::set<std::string, std::less<>>* globalKeywords = nullptr;
    /// `Time.timeSinceLevelLoad` at the draw, seconds.
    float time = 0.0f;
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    /// Only pixels in [clipMinX, clipMaxX) x [clipMinY, clipMaxY) (from the bottom left) are drawn: the
    /// UI's rectangular masks.
    int32_t clipMinX = INT32_MIN;
    int32_t clipMinY = INT32_MIN;
    int32_t clipMaxX = INT32_MAX;
    int32_t clipMaxY = INT32_MAX;

    bool IsGlobalKeywordEnabled(std::string_view keyword) const {
        return globalKeywords != nullptr && globalKeywords->find(keyword) != globalKeywords->end();
    }
};

/// The colour of one pixel: a pure function of its inputs.
using FragmentFunction = std::function<Color(const Fragment&, const MaterialView&, const RenderContext&)>;

/// One pass of a shader.
struct ShaderPass {
    BlendMode blend = BlendMode::Opaque;
    CullMode cull = CullMode::Back;
    bool depthTest = true;
    bool depthWrite = true;
    FragmentFunction fragment;
};

/// A shader as registered by name (`Shader::Register`); game effects register theirs the same way.
struct ShaderDef {
    std::string name;
    std::vector<ShaderPropertyDef> properties;
    /// Tag name and value pairs (`Material.GetTag`).
    std::vector<std::pair<std::string, std::string>> tags;
    /// 2000 geometry, 2450 alpha test, 3000 transparent, 4000 overlay.
    int32_t renderQueue = 2000;
    std::vector<ShaderPass> passes;
};

}  // namespace engine
