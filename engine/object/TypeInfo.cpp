// TypeInfo queries: the base chain, instances, requirements, field and method lookups.
#include "engine/object/TypeInfo.h"

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {

// Answers questions about a class by walking the base_ links from the type towards the root, where
// the null base ends the loop. Single lookups return the first match, so a derived declaration is
// found before one in its bases. The listing queries first turn the chain around, so that base
// entries come first. Field and method results point into the vectors of the type that declares
// them, so they are borrowed, not owned.
bool TypeInfo::IsSubclassOf(const TypeInfo& other) const noexcept {
    // Starting at base_ leaves the type itself out, and IsA adds that case. Comparing addresses is
    // enough because a TypeInfo cannot be copied.
    for (const TypeInfo* type = base_; type != nullptr; type = type->base_) {
        if (type == &other) {
            return true;
        }
    }
    return false;
}

std::unique_ptr<Object> TypeInfo::CreateInstance() const {
    if (factory_ == nullptr) {
        throw NotSupportedError("TypeInfo::CreateInstance: '" + name_ + "' cannot be created");
    }
    return factory_();
}

std::vector<const TypeInfo*> TypeInfo::GetRequiredComponents() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* type = this; type != nullptr; type = type->base_) {
        // Inserting at the front reverses the walk, leaving the root first and this type last.
        chain.insert(chain.begin(), type);
    }
    std::vector<const TypeInfo*> result;
    for (const TypeInfo* type : chain) {
        for (const auto& required : type->requires_) {
            // Each requirement is stored as a function, and calling it yields the type's single
            // TypeInfo.
            const TypeInfo* info = &required();
            bool listed = false;
            for (const TypeInfo* seen : result) {
                listed = listed || seen == info;
            }
            // A repeated type keeps its first place: a base requiring P, Q and a subclass
            // requiring Q, R give P, Q, R. The requirements of the required types themselves are
            // not expanded here.
            if (!listed) {
                result.push_back(info);
            }
        }
    }
    return result;
}

const FieldInfo* TypeInfo::FindField(std::string_view name) const noexcept {
    for (const TypeInfo* type = this; type != nullptr; type = type->base_) {
        for (const FieldInfo& field : type->fields_) {
            if (field.get_name() == name) {
                return &field;
            }
        }
    }
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::GetAllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* type = this; type != nullptr; type = type->base_) {
        chain.insert(chain.begin(), type);
    }
    std::vector<const FieldInfo*> result;
    for (const TypeInfo* type : chain) {
        for (const FieldInfo& field : type->fields_) {
            result.push_back(&field);
        }
    }
    return result;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view name, std::span<const Variant> args) const {
    // This runs before the search, so a null object argument raises even when no method has the
    // name.
    for (const Variant& arg : args) {
        if (arg.get_kind() == VariantKind::Object && arg.get_objectType() == nullptr) {
            throw ArgumentNullError("TypeInfo::FindMethod: a null object argument for '" + std::string(name) +
                                    "' has no type to match");
        }
    }
    for (const TypeInfo* type = this; type != nullptr && !type->isScriptBase_; type = type->base_) {
        for (const MethodInfo& method : type->methods_) {
            // An overload that does not accept the arguments does not end the search, so a base's
            // matching overload can still be found.
            if (method.get_name() == name && method.Accepts(args)) {
                return &method;
            }
        }
    }
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethodByName(std::string_view name) const {
    for (const TypeInfo* type = this; type != nullptr && !type->isScriptBase_; type = type->base_) {
        bool declared = false;
        for (const MethodInfo& method : type->methods_) {
            if (method.get_name() == name) {
                if (method.get_parameters().empty()) {
                    return &method;
                }
                // The throw waits until the whole class is scanned, since a parameterless overload
                // may be registered after one with parameters.
                declared = true;
            }
        }
        if (declared) {
            throw ArgumentError("TypeInfo::FindMethodByName: '" + type->name_ + "." + std::string(name) +
                                "' takes parameters");
        }
    }
    return nullptr;
}

}  // namespace engine
