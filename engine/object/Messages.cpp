// Delivery of messages by name and of clip events.
#include "engine/object/Messages.h"

#include <string>
#include <vector>

#include "engine/object/CallbackGuard.h"
#include "engine/object/MonoBehaviour.h"
#include "engine/object/Transform.h"

namespace engine {
namespace {

// The first method named `name` below the script base taking nothing or one argument of a kind an
// event can carry.
const MethodInfo* FindEventReceiver(const TypeInfo& type, std::string_view name) {
    // The walk goes from the object's own class towards its bases, so a method registered on a
    // derived class is found before one of the same name on a base.
    for (const TypeInfo* current = &type; current != nullptr && !current->get_isScriptBase();
         current = current->get_base()) {
        for (const MethodInfo& method : current->get_methods()) {
            // A name match alone does not end the search. With `Hit` registered first with two
            // parameters and then with one int, the first is passed over and the second is
            // returned.
            if (method.get_name() != name || method.get_isStatic()) {
                continue;
            }
            const auto& parameters = method.get_parameters();
            // Registration order decides between usable overloads: a parameterless one gets no
            // preference over a one-argument one listed before it.
            if (parameters.empty()) {
                return &method;
            }
            if (parameters.size() == 1) {
                switch (parameters[0].kind) {
                    case VariantKind::String:
                    case VariantKind::Float:
                    case VariantKind::Int32:
                    case VariantKind::Object:
                        return &method;
                    default:
                        break;
                }
            }
        }
    }
    return nullptr;
}

// Needs a method with one parameter, since it reads entry 0 without a check; the caller handles
// parameterless methods itself.
Variant EventArgument(const MethodInfo& method, const AnimationEvent& event) {
    switch (method.get_parameters()[0].kind) {
        case VariantKind::String:
            return Variant(event.stringParameter);
        case VariantKind::Float:
            return Variant(event.floatParameter);
        case VariantKind::Int32:
            return Variant(event.intParameter);
        // Only object parameters get here, because `FindEventReceiver` lets no other kind through.
        default: {
            const Object* object = event.objectReferenceParameter.Get();
            const TypeInfo& wanted = method.get_parameters()[0].objectType();
            // The type is tested here because `Invoke` raises `ArgumentError` for an object of the
            // wrong type, while a null object passes for any object parameter.
            return object != nullptr && object->GetType().IsA(wanted)
                       ? Variant(event.objectReferenceParameter)
                       : Variant(Ref<Object>());
        }
    }
}

}  // namespace

int32_t SendMessage(const Ref<GameObject>& target, std::string_view name, std::span<const Variant> args) {
    // The list is taken before the first call, so a component added by a receiver gets nothing
    // from this delivery.
    const std::vector<Ref<MonoBehaviour>> receivers = target->GetComponents<MonoBehaviour>();
    int32_t received = 0;
    for (const Ref<MonoBehaviour>& handle : receivers) {
        MonoBehaviour* component = handle.Get();
        // An earlier receiver may have destroyed this component; its handle then resolves to null.
        if (component == nullptr) {
            continue;
        }
        const TypeInfo& type = component->GetType();
        // With arguments, their kinds choose among overloads; an int does not find a method taking
        // a float.
        const MethodInfo* method = args.empty() ? type.FindMethodByName(name) : type.FindMethod(name, args);
        if (method != nullptr) {
            method->Invoke(component, args);
            ++received;
        }
    }
    return received;
}

void BroadcastMessage(const Ref<GameObject>& target, std::string_view name, std::span<const Variant> args) {
    if (!target->get_activeSelf()) {
        return;
    }
    SendMessage(target, name, args);
    const Ref<Transform> transform = target->get_transform();
    // The handle is tested on every pass because a receiver further down may destroy this object
    // during the loop.
    for (int32_t i = 0; transform && i < transform->get_childCount(); ++i) {
        const Ref<GameObject> child = transform->GetChild(i)->get_gameObject();
        if (child->get_activeSelf()) {
            BroadcastMessage(child, name, args);
        }
    }
}

int32_t SendAnimationEvent(const Ref<GameObject>& target, const AnimationEvent& event) {
    const std::vector<Ref<MonoBehaviour>> receivers = target->GetComponents<MonoBehaviour>();
    int32_t received = 0;
    for (const Ref<MonoBehaviour>& handle : receivers) {
        MonoBehaviour* component = handle.Get();
        if (component == nullptr) {
            continue;
        }
        const MethodInfo* method = FindEventReceiver(component->GetType(), event.functionName);
        if (method == nullptr) {
            continue;
        }
        // Counted before the call, so a receiver that throws still counts and the missing-receiver
        // error below is not logged for it.
        ++received;
        CallGuarded(*component, event.functionName.c_str(), [&] {
            // `Invoke` wants the exact argument count, so a parameterless receiver must get an
            // empty span even when the event carries values.
            if (method->get_parameters().empty()) {
                method->Invoke(component, {});
            } else {
                // The span only points at this local, which therefore has to live until the call
                // returns.
                const Variant argument = EventArgument(*method, event);
                method->Invoke(component, std::span<const Variant>(&argument, 1));
            }
        });
    }
    if (received == 0 && event.messageOptions == SendMessageOptions::RequireReceiver) {
        EngineLog(EngineLogKind::Error, "SendAnimationEvent: '" + target->get_name() +
                                            "' has no receiver for '" + event.functionName + "'");
    }
    return received;
}

}  // namespace engine
