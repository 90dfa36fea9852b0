// The name tables behind TypeRegistry.
#include "engine/object/TypeRegistry.h"

#include <map>
#include <string>

#include "engine/base/Exception.h"

namespace engine {
namespace {

// Holds two name tables over the same TypeInfo objects, one keyed by class name and one by full
// name. Registration checks a type and its bases against both tables before adding any of them,
// and lookups answer null for an unknown name. The tables store plain pointers, so a registered
// type must outlive its use through them.
struct Tables {
    std::map<std::string, const TypeInfo*, std::less<>> byName;
    std::map<std::string, const TypeInfo*, std::less<>> byFullName;
};

// A function-local static is built on the first call, so registration works even during static
// initialization of another source file.
Tables& TheTables() {
    static Tables tables;
    return tables;
}

}  // namespace

void TypeRegistry::Register(const TypeInfo& type) {
    Tables& tables = TheTables();
    // This pass only reads, so a clash found in a distant base leaves both tables unchanged.
    // Meeting the same TypeInfo again is no clash.
    for (const TypeInfo* info = &type; info != nullptr; info = info->get_base()) {
        auto byName = tables.byName.find(info->get_name());
        if (byName != tables.byName.end() && byName->second != info) {
            throw ArgumentError("TypeRegistry::Register: class name '" + info->get_name() +
                                "' is already registered for '" + byName->second->get_fullName() + "'");
        }
        auto byFull = tables.byFullName.find(info->get_fullName());
        if (byFull != tables.byFullName.end() && byFull->second != info) {
            throw ArgumentError("TypeRegistry::Register: full name '" + info->get_fullName() +
                                "' is already registered for class '" + byFull->second->get_name() + "'");
        }
    }
    for (const TypeInfo* info = &type; info != nullptr; info = info->get_base()) {
        // emplace keeps an existing entry, so bases shared by several registered classes are
        // simply passed over.
        tables.byName.emplace(info->get_name(), info);
        tables.byFullName.emplace(info->get_fullName(), info);
    }
}

const TypeInfo* TypeRegistry::Find(std::string_view name) noexcept {
    const Tables& tables = TheTables();
    // The transparent std::less<> comparator allows a search by string_view without building a
    // std::string.
    auto found = tables.byName.find(name);
    return found == tables.byName.end() ? nullptr : found->second;
}

const TypeInfo* TypeRegistry::FindByFullName(std::string_view fullName) noexcept {
    const Tables& tables = TheTables();
    auto found = tables.byFullName.find(fullName);
    return found == tables.byFullName.end() ? nullptr : found->second;
}

std::vector<const TypeInfo*> TypeRegistry::GetAll() {
    std::vector<const TypeInfo*> result;
    for (const auto& [name, info] : TheTables().byName) {
        result.push_back(info);
    }
    return result;
}

}  // namespace engine
