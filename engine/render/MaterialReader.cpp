// Reading material files.
#include "engine/render/MaterialReader.h"

#include "engine/base/Exception.h"
#include "engine/base/Path.h"
#include "engine/object/JsonFieldReader.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

using Json = ContentDocument::Json;

// Builds a `Material` from a `material/1` document in two stages: everything is read and checked
// into local values, then the material is made and filled from them. The shader is resolved first
// because its declaration of each property decides how the JSON value is parsed. `ReadFour` serves
// the Color and Vector kinds and reports a bad element at that element's own index.
Vector4 ReadFour(const ContentDocument& document, const Json& value, const std::string& pointer) {
    document.RequireArray(value, pointer, "four numbers");
    if (value.size() != 4) {
        document.Fail(pointer, "four numbers are needed");
    }
    float v[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::string at = JsonPointerChild(pointer, i);
        const double number = document.ReadNumber(value[i], at);
        if (number > 3.4e38 || number < -3.4e38) {
            document.Fail(at, "the number is outside the float range");
        }
        v[i] = static_cast<float>(number);
    }
    return Vector4(v[0], v[1], v[2], v[3]);
}

}  // namespace

LoadedAsset MaterialReader::Read(const ContentDocument& document, const std::string& path) {
    document.CheckFormat("material", 1);
    const Json& root = document.get_root();
    document.CheckKeys(root, "", {"format", "shader", "properties", "renderQueue", "keywords"});
    document.RequireKey(root, "", "shader");
    const std::string shaderName = document.ReadName(root["shader"], "/shader");
    const Ref<Shader> shader = Shader::Find(shaderName);
    if (!shader) {
        document.Fail("/shader", "no shader is named '" + shaderName + "'");
    }
    // Values first, so a fault leaves no material behind.
    struct Value {
        std::string name;
        // Kept so that the second stage can choose the setter without asking the shader again.
        ShaderPropertyKind kind;
        // A Float uses only x; Color and Vector use all four components, and a Texture leaves this
        // at zero.
        Vector4 vector;
        Ref<Texture> texture;
    };
    std::vector<Value> values;
    if (root.contains("properties")) {
        const Json& properties = root["properties"];
        document.RequireObject(properties, "/properties", "the properties");
        for (auto it = properties.begin(); it != properties.end(); ++it) {
            const std::string at = JsonPointerChild("/properties", it.key());
            // The declaration is dereferenced below, so an undeclared name has to stop here.
            const ShaderPropertyDef* declared = shader->FindProperty(it.key());
            if (declared == nullptr) {
                document.Fail(at, "the shader '" + shaderName + "' has no property '" + it.key() + "'");
            }
            Value value{it.key(), declared->kind, Vector4::zero, nullptr};
            switch (declared->kind) {
                case ShaderPropertyKind::Float: {
                    const double number = document.ReadNumber(it.value(), at);
                    // Checked before the cast, because converting a double beyond the float range
                    // is undefined in C++. 1e39 is refused, while 3e38 passes.
                    if (number > 3.4e38 || number < -3.4e38) {
                        document.Fail(at, "the number is outside the float range");
                    }
                    value.vector.x = static_cast<float>(number);
                    break;
                }
                case ShaderPropertyKind::Color:
                case ShaderPropertyKind::Vector:
                    value.vector = ReadFour(document, it.value(), at);
                    break;
                case ShaderPropertyKind::Texture: {
                    const Json& ref = it.value();
                    // An explicit null is valid: the break leaves only the switch, so the property
                    // is still recorded, with a null texture.
                    if (ref.is_null()) {
                        break;
                    }
                    document.RequireObject(ref, at, "an asset reference");
                    document.CheckKeys(ref, at, {"asset", "name"});
                    document.RequireKey(ref, at, "asset");
                    const std::string asset = document.ReadName(ref["asset"], JsonPointerChild(at, "asset"));
                    try {
                        // The texture type is passed along, as the property can only hold a
                        // `Texture`.
                        value.texture =
                            AssetDatabase::LoadOrThrow(asset, {}, Texture::StaticType()).As<Texture>();
                    } catch (const ContentError&) {
                        // A content error passes through unchanged, keeping its own message and
                        // position. This handler has to stand before the wider one, which would
                        // otherwise rewrite it as a fault of this property.
                        throw;
                    } catch (const Exception& error) {
                        // Other engine exceptions are reported at the property that made the
                        // reference.
                        document.Fail(at, error.what());
                    }
                    break;
                }
            }
            values.push_back(std::move(value));
        }
    }
    // -1 leaves the choice to the shader's queue, whether the key is absent or the file gives -1
    // itself.
    int32_t queue = -1;
    if (root.contains("renderQueue")) {
        queue = document.ReadInt32(root["renderQueue"], "/renderQueue", -1, 5000);
    }
    std::vector<std::string> keywords;
    if (root.contains("keywords")) {
        document.RequireArray(root["keywords"], "/keywords", "a list of keywords");
        for (size_t i = 0; i < root["keywords"].size(); ++i) {
            // Each entry is read at its own index, so an error points to the exact keyword.
            keywords.push_back(document.ReadName(root["keywords"][i], JsonPointerChild("/keywords", i)));
        }
    }
    const Ref<Material> material = NewObject<Material>(shader);
    // Replaces the shader's name, which the constructor had set, with one taken from the file's
    // path.
    material->set_name(Path::GetFileName(path));
    for (const Value& value : values) {
        // The setter must match the declared kind, since the material's getters look values up by
        // type. A Color given as [1, 0.5, 0, 1] becomes red 1, green 0.5, blue 0, alpha 1.
        switch (value.kind) {
            case ShaderPropertyKind::Float:
                material->SetFloat(value.name, value.vector.x);
                break;
            case ShaderPropertyKind::Color:
                material->SetColor(value.name,
                                   Color(value.vector.x, value.vector.y, value.vector.z, value.vector.w));
                break;
            case ShaderPropertyKind::Vector:
                material->SetVector(value.name, value.vector);
                break;
            case ShaderPropertyKind::Texture:
                material->SetTexture(value.name, value.texture);
                break;
        }
    }
    material->set_renderQueue(queue);
    for (const std::string& keyword : keywords) {
        // The material keeps keywords in a set, so one listed twice is enabled once.
        material->EnableKeyword(keyword);
    }
    LoadedAsset asset;
    asset.main = material;
    return asset;
}

}  // namespace engine
