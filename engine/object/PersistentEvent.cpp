// Data listeners of persistent events: method lookup per mode, logging what cannot be called.
#include "engine/object/PersistentEvent.h"

#include "engine/base/Exception.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/Object.h"

namespace engine {
namespace detail {
namespace {

// Joins the argument kinds with ", " for the missing-method message. An empty span gives an empty
// text, so a Void call is logged as "name()".
std::string KindsText(std::span<const Variant> args) {
    std::string text;
    for (size_t i = 0; i < args.size(); ++i) {
        text += (i > 0 ? ", " : "") + std::string(VariantKindName(args[i].get_kind()));
    }
    return text;
}

// A method taking one object parameter, for an Object-mode call whose static argument is null.
const MethodInfo* FindObjectMethod(const TypeInfo& type, std::string_view name) {
    // The search goes from the most derived class upwards and stops at the script base, so a
    // script's call cannot reach a method that MonoBehaviour or its bases register. A type outside
    // the script classes is searched up to its root.
    for (const TypeInfo* current = &type; current != nullptr && !current->get_isScriptBase();
         current = current->get_base()) {
        for (const MethodInfo& method : current->get_methods()) {
            if (method.get_name() == name && method.get_parameters().size() == 1 &&
                method.get_parameters()[0].kind == VariantKind::Object) {
                return &method;
            }
        }
    }
    return nullptr;
}

}  // namespace

void InvokePersistentCalls(const std::vector<PersistentCall>& calls, std::span<const Variant> dynamicArgs) {
    // Iterating a copy keeps the loop valid when a listener adds or clears data listeners on the
    // same event. Such changes take effect at the next Invoke.
    const std::vector<PersistentCall> snapshot = calls;
    for (const PersistentCall& call : snapshot) {
        // Resolved just before its own call, so a target destroyed by an earlier listener in this
        // loop is logged and skipped.
        Object* target = call.target.Get();
        if (target == nullptr) {
            EngineLog(EngineLogKind::Error, "PersistentEvent::Invoke: the target of '" + call.methodName +
                                                "' is missing or destroyed");
            continue;
        }
        std::span<const Variant> args;
        switch (call.mode) {
            case PersistentListenerMode::Void:
                break;
            case PersistentListenerMode::Dynamic:
                args = dynamicArgs;
                break;
            default:
                // The one-element span points into the snapshot, which outlives the call.
                args = std::span<const Variant>(&call.argument, 1);
                break;
        }
        const MethodInfo* method = nullptr;
        try {
            // A static object argument without a type gives the lookup by argument nothing to
            // match against, so the method is then chosen by name and its single object parameter.
            method = call.mode == PersistentListenerMode::Object && call.argument.get_objectType() == nullptr
                         ? FindObjectMethod(target->GetType(), call.methodName)
                         : target->GetType().FindMethod(call.methodName, args);
        } catch (const Exception&) {
            // A lookup that throws is treated like one that finds nothing, so the message below
            // reports it and the remaining listeners still run.
            method = nullptr;
        }
        if (method == nullptr) {
            EngineLog(EngineLogKind::Error, "PersistentEvent::Invoke: '" + target->GetType().get_name() +
                                                "' has no method '" + call.methodName + "(" +
                                                KindsText(args) + ")' (on '" + target->get_name() + "')");
            continue;
        }
        CallGuarded(*target, call.methodName.c_str(), [&] { method->Invoke(target, args); });
    }
}

// A null `error` stands for something thrown that is not a std::exception; it is logged as
// "Exception: unknown exception".
void ReportListenerException(const std::exception* error) {
    EngineLog(EngineLogKind::Exception, std::string("PersistentEvent::Invoke: ") +
                                            (error != nullptr ? ExceptionTypeName(*error) : "Exception") +
                                            ": " + (error != nullptr ? error->what() : "unknown exception"));
}

}  // namespace detail
}  // namespace engine
