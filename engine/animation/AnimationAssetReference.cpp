// Asset references in animation content files.
#include "engine/animation/AnimationAssetReference.h"

#include "engine/base/Exception.h"
#include "engine/base/Path.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/ContentDocument.h"

namespace engine {
namespace {

// The path and sub-asset name of a reference; raises `FormatError` for a malformed one.
std::pair<std::string, std::string> ParseReference(const nlohmann::ordered_json& value, bool allowName) {
    // The object test comes first, so a bare string or number is reported as a malformed
    // reference.
    if (!value.is_object() || !value.contains("asset")) {
        throw FormatError("expected an asset reference {\"asset\": <path>}, found " + DescribeJson(value));
    }
    std::string name;
    for (const auto& [key, member] : value.items()) {
        // Where names are not allowed, "name" fails this test and falls through to the unknown-key
        // error, whose text then lists "asset" alone.
        if (key == "name" && allowName) {
            if (!member.is_string() || member.get_ref<const std::string&>().empty()) {
                throw FormatError("\"name\" needs a sub-asset name, found " + DescribeJson(member));
            }
            name = member.get<std::string>();
        } else if (key != "asset") {
            throw FormatError(std::string("an asset reference here has no '") + key + "' (it has \"asset\"" +
                              (allowName ? " and an optional \"name\")" : ")"));
        }
    }
    // Indexing a const JSON object requires the key to exist; the check at the top guarantees it.
    const nlohmann::ordered_json& path = value["asset"];
    if (!path.is_string()) {
        throw FormatError("\"asset\" needs a path, found " + DescribeJson(path));
    }
    return {path.get<std::string>(), name};
}

}  // namespace

// Parsing and loading share one try block, so a malformed reference and a failed load are both
// reported at `pointer`.
Ref<Object> AnimationAssetReference::Load(const ContentDocument& document,
                                          const nlohmann::ordered_json& value, const std::string& pointer,
                                          const TypeInfo& type, bool allowName) {
    try {
        const auto [path, name] = ParseReference(value, allowName);
        return AssetDatabase::LoadOrThrow(path, name, type);
    } catch (const ContentError&) {
        // This handler has to stay ahead of the broader one, or an error located in the referenced
        // file would be reported again at this document's `pointer`.
        throw;
    } catch (const Exception& error) {
        document.Fail(pointer, error.message());
    }
}

// Unlike Load, the resolver has no document or pointer, so errors leave it as they were raised.
// Sub-asset names are always accepted here.
JsonFieldReader::Resolver AnimationAssetReference::AssetsOnly() {
    return [](const nlohmann::ordered_json& value, const TypeInfo& target) {
        const auto [path, name] = ParseReference(value, true);
        return AssetDatabase::LoadOrThrow(path, name, target);
    };
}

// Cuts at the first dot, not the last: "anims/Hero.walk.json" becomes "Hero". Without a dot, find
// returns npos and substr keeps the whole file name.
std::string AnimationAssetReference::NameOf(const std::string& path) {
    const std::string file = Path::GetFileName(path);
    return file.substr(0, file.find('.'));
}

}  // namespace engine
