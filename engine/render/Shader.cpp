// The shader registry, shader objects and global keywords.
#include "engine/render/Shader.h"

#include <map>
#include <utility>

#include "engine/base/Exception.h"
#include "engine/base/StaticsRegistry.h"
#include "engine/render/BuiltinShaders.h"

namespace engine {
namespace {

// Keeps shader definitions, the objects made from them and the global keywords, each looked up by
// name. Register stores a definition, and Find turns it into an object on the first request and
// returns that object afterwards. ResetStatics clears objects and keywords but not definitions, so
// a later Find builds a new object from the definition then registered. The std::less<>
// comparators let a string_view be looked up without building a string.
struct ShaderStatics {
    std::map<std::string, ShaderDef, std::less<>> definitions;
    std::map<std::string, Ref<Shader>, std::less<>> objects;
    std::set<std::string, std::less<>> keywords;
};

ShaderStatics& Statics() {
    static ShaderStatics statics;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.render.shaders", [] { Shader::ResetStatics(); });
        return true;
    }();
    (void)registered;
    return statics;
}

}  // namespace

Shader::Shader(ShaderDef definition) : definition_(std::move(definition)) {
    // Reads the name from the member, because the parameter has already been moved from.
    set_name(definition_.name);
}

void Shader::Register(ShaderDef definition) {
    if (definition.name.empty()) {
        throw ArgumentError("Shader::Register: the definition has no name");
    }
    // All checks come before the registry is touched, so a rejected definition leaves an earlier
    // one of that name in place. A definition without passes is accepted.
    for (const ShaderPass& pass : definition.passes) {
        if (!pass.fragment) {
            throw ArgumentError("Shader::Register: a pass of '" + definition.name +
                                "' has no fragment function");
        }
    }
    ShaderStatics& statics = Statics();
    // The key is copied first, since the next statement moves the definition together with its
    // name.
    std::string name = definition.name;
    statics.definitions[name] = std::move(definition);
}

Ref<Shader> Shader::Find(std::string_view name) {
    BuiltinShaders::RegisterAll();
    ShaderStatics& statics = Statics();
    const auto object = statics.objects.find(name);
    // An entry whose Ref tests false counts as a miss and is overwritten below.
    if (object != statics.objects.end() && object->second) {
        return object->second;
    }
    const auto definition = statics.definitions.find(name);
    if (definition == statics.definitions.end()) {
        return nullptr;
    }
    Ref<Shader> made = NewObject<Shader>(definition->second);
    statics.objects[std::string(name)] = made;
    return made;
}

bool Shader::HasProperty(std::string_view name) const {
    return FindProperty(name) != nullptr;
}

// Searches in declaration order, so the first of two equal names wins. The pointer refers into
// this shader's definition and must not outlive the shader.
const ShaderPropertyDef* Shader::FindProperty(std::string_view name) const {
    for (const ShaderPropertyDef& property : definition_.properties) {
        if (property.name == name) {
            return &property;
        }
    }
    return nullptr;
}

const std::string* Shader::FindTag(std::string_view tag) const {
    for (const auto& [key, value] : definition_.tags) {
        if (key == tag) {
            return &value;
        }
    }
    return nullptr;
}

void Shader::EnableKeyword(std::string_view keyword) {
    Statics().keywords.emplace(keyword);
}

void Shader::DisableKeyword(std::string_view keyword) {
    ShaderStatics& statics = Statics();
    // Disabling a keyword that is not enabled does nothing.
    const auto found = statics.keywords.find(keyword);
    if (found != statics.keywords.end()) {
        statics.keywords.erase(found);
    }
}

bool Shader::IsKeywordEnabled(std::string_view keyword) {
    const ShaderStatics& statics = Statics();
    return statics.keywords.find(keyword) != statics.keywords.end();
}

// Returns the live set, so later keyword changes show through the reference.
const std::set<std::string, std::less<>>& Shader::get_globalKeywords() {
    return Statics().keywords;
}

void Shader::ResetStatics() {
    ShaderStatics& statics = Statics();
    statics.objects.clear();
    statics.keywords.clear();
}

}  // namespace engine
