// MethodInfo: a method callable by name, with its exact parameter kinds and a type-erased invoker.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "engine/object/Variant.h"

namespace engine {

class Object;
class TypeInfo;

/// One parameter of a by-name method: its kind and, for objects, the declared object type.
struct ParameterType {
    VariantKind kind = VariantKind::None;
    const TypeInfo& (*objectType)() = nullptr;
};

/// A registered method: name, parameters, declaring type, and how to call it.
class MethodInfo {
public:
    using Invoker = std::function<void(Object* target, std::span<const Variant> args)>;

    MethodInfo(std::string name, std::vector<ParameterType> parameters, bool isStatic,
               const TypeInfo& declaringType, Invoker invoker);

    const std::string& get_name() const noexcept { return name_; }
    const std::vector<ParameterType>& get_parameters() const noexcept { return parameters_; }
    bool get_isStatic() const noexcept { return isStatic_; }
    const TypeInfo& get_declaringType() const noexcept { return *declaringType_; }

    /// True when `args` match the parameters exactly: same count, same kinds; an object argument's
    /// runtime type must be the parameter's type or derive from it; a null object matches any object.
    bool Accepts(std::span<const Variant> args) const noexcept;
    /// Calls the method on `target` (ignored for static methods). Raises `ArgumentError` when the
    /// arguments do not match or the target is not of the declaring type; the method's own exceptions
    /// propagate.
    void Invoke(Object* target, std::span<const Variant> args) const;

private:
    std::string name_;
    std::vector<ParameterType> parameters_;
    bool isStatic_ = false;
    const TypeInfo* declaringType_;
    Invoker invoker_;
};

}  // namespace engine
