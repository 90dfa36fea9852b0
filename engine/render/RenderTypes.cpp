// Registration of the render module.
#include "engine/render/RenderTypes.h"

#include "engine/object/TypeRegistry.h"
#include "engine/render/BuiltinShaders.h"
#include "engine/render/Camera.h"
#include "engine/render/DebugOverlay.h"
#include "engine/render/Font.h"
#include "engine/render/FontReader.h"
#include "engine/render/ImageEffectBase.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialReader.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/ShaderEffectBase.h"
#include "engine/render/ShaderReader.h"
#include "engine/render/SheetReader.h"
#include "engine/render/Skybox.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/AssetDatabase.h"

namespace engine {

// Fills the engine's registries so that render classes and content files can be found by name.
// TypeRegistry receives the component and asset classes, AssetDatabase receives one reader
// function per file format, and the last two calls set up the built-in shaders and the debug
// overlay. The readers are passed as function pointers and do not run here.
void RegisterRenderTypes() {
    TypeRegistry::Register<Camera>();
    TypeRegistry::Register<Skybox>();
    TypeRegistry::Register<SpriteRenderer>();
    TypeRegistry::Register<MeshFilter>();
    TypeRegistry::Register<MeshRenderer>();
    TypeRegistry::Register<Texture2D>();
    TypeRegistry::Register<RenderTexture>();
    TypeRegistry::Register<Sprite>();
    TypeRegistry::Register<Material>();
    TypeRegistry::Register<Mesh>();
    TypeRegistry::Register<Shader>();
    TypeRegistry::Register<Font>();
    TypeRegistry::Register<TextMesh>();
    TypeRegistry::Register<ParticleSystem>();
    TypeRegistry::Register<ImageEffectBase>();
    TypeRegistry::Register<ShaderEffectBase>();
    // Each key has to agree with the format name its reader checks: SheetReader::Read calls
    // CheckFormat with "sheet" and ShaderReader::Read with "shader".
    AssetDatabase::RegisterLoader("sheet", &SheetReader::Read);
    AssetDatabase::RegisterLoader("material", &MaterialReader::Read);
    AssetDatabase::RegisterLoader("font", &FontReader::Read);
    AssetDatabase::RegisterLoader("shader", &ShaderReader::Read);
    // Shader::Find also calls RegisterAll before its lookup, so finding a built-in shader does not
    // depend on this line having run.
    BuiltinShaders::RegisterAll();
    DebugOverlay::Install();
}

}  // namespace engine
