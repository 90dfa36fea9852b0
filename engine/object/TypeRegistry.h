// TypeRegistry: registered classes by class name and by full name (content names types by class name).
#pragma once

#include <string_view>
#include <vector>

#include "engine/object/TypeInfo.h"

namespace engine {

/// Filled by each module's and subsystem's registration function; registering twice is harmless.
class TypeRegistry {
public:
    /// Registers `type` and its bases. Another type with the same class name or full name raises
    /// `ArgumentError` (and registers nothing).
    static void Register(const TypeInfo& type);
    template <typename T>
    static void Register() {
        Register(T::StaticType());
    }
    /// The type with class name `name`, or null.
    static const TypeInfo* Find(std::string_view name) noexcept;
    /// The type with full name `fullName`, or null.
    static const TypeInfo* FindByFullName(std::string_view fullName) noexcept;
    /// Every registered type, by class name (ordinal).
    static std::vector<const TypeInfo*> GetAll();
};

}  // namespace engine
