// MethodInfo matching and invocation with exact argument kinds.
#include "engine/object/MethodInfo.h"

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/Object.h"

namespace engine {
namespace {

// Builds the text for error messages, such as `Type.Name(A, B)`. `objectType` is called for object
// parameters alone, as it is null by default for the other kinds.
std::string Signature(const TypeInfo& type, const std::string& name,
                      const std::vector<ParameterType>& params) {
    std::string text = type.get_name() + "." + name + "(";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += params[i].kind == VariantKind::Object ? params[i].objectType().get_name()
                                                      : VariantKindName(params[i].kind);
    }
    return text + ")";
}

}  // namespace

// The declaring type is kept as a pointer, so it must outlive this method entry.
MethodInfo::MethodInfo(std::string name, std::vector<ParameterType> parameters, bool isStatic,
                       const TypeInfo& declaringType, Invoker invoker)
    : name_(std::move(name)),
      parameters_(std::move(parameters)),
      isStatic_(isStatic),
      declaringType_(&declaringType),
      invoker_(std::move(invoker)) {}

bool MethodInfo::Accepts(std::span<const Variant> args) const noexcept {
    // Comparing counts first also keeps the indexing of `parameters_` below in range.
    if (args.size() != parameters_.size()) {
        return false;
    }
    for (size_t i = 0; i < args.size(); ++i) {
        // Nothing is converted: an int argument is refused for a float parameter.
        if (args[i].get_kind() != parameters_[i].kind) {
            return false;
        }
        // A null object argument has no type to test and passes. Otherwise a derived object fits a
        // base parameter, but a base object does not fit a derived one.
        if (parameters_[i].kind == VariantKind::Object && args[i].get_objectType() != nullptr &&
            !args[i].get_objectType()->IsA(parameters_[i].objectType())) {
            return false;
        }
    }
    return true;
}

void MethodInfo::Invoke(Object* target, std::span<const Variant> args) const {
    // The checks come before the invoker, which receives just a base pointer and a raw span. This
    // one applies to static methods too.
    if (!Accepts(args)) {
        throw ArgumentError("MethodInfo::Invoke: the arguments do not match " +
                            Signature(*declaringType_, name_, parameters_));
    }
    if (!isStatic_) {
        if (target == nullptr) {
            throw NullReferenceError("MethodInfo::Invoke: no target for " +
                                     Signature(*declaringType_, name_, parameters_));
        }
        // An object of a derived class passes, so a method registered on a base can run on it.
        if (!target->GetType().IsA(*declaringType_)) {
            throw ArgumentError("MethodInfo::Invoke: a '" + target->GetType().get_name() + "' has no " +
                                Signature(*declaringType_, name_, parameters_));
        }
    }
    invoker_(target, args);
}

}  // namespace engine
