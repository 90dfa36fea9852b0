// Reading shader files.
#include "engine/render/ShaderReader.h"

#include "engine/render/Shader.h"
#include "engine/scene/ContentDocument.h"

namespace engine {

// Resolves a shader file to a shader registered in code: it checks the format and keys, then
// passes the name to Shader::Find. The file defines no shader itself, and files with the same name
// share the object Find keeps.
LoadedAsset ShaderReader::Read(const ContentDocument& document, const std::string& path) {
    (void)path;
    document.CheckFormat("shader", 1);
    const ContentDocument::Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "name"});
    document.RequireKey(root, "", "name");
    const std::string name = document.ReadName(root["name"], "/name");
    const Ref<Shader> shader = Shader::Find(name);
    if (!shader) {
        document.Fail("/name", "no shader is named '" + name + "'");
    }
    LoadedAsset asset;
    asset.main = shader;
    return asset;
}

}  // namespace engine
