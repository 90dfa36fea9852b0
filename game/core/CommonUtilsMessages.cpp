// CommonUtils: messages by name to an object's script components and down its tree.
#include "game/core/CommonUtils.h"

#include "engine/object/Component.h"
#include "engine/object/Messages.h"

namespace game {

namespace {

// A single empty text stands for no arguments, so content can name a parameterless receiver.
std::span<const engine::Variant> EffectiveArguments(std::span<const engine::Variant> args) {
    if (args.size() == 1 && args[0].get_kind() == engine::VariantKind::String && args[0].AsString().empty()) {
        return CommonUtils::noArgs;
    }
    return args;
}

}  // namespace

const std::vector<engine::Variant> CommonUtils::noArgs;

void CommonUtils::InvokeOnComponents(const engine::Ref<engine::GameObject>& target, std::string_view name,
                                     std::span<const engine::Variant> args) {
    engine::SendMessage(target, name, EffectiveArguments(args));
}

void CommonUtils::InvokeOnComponentsOf(const engine::Ref<engine::Component>& component, std::string_view name,
                                       std::span<const engine::Variant> args) {
    InvokeOnComponents(component->get_gameObject(), name, args);
}

void CommonUtils::BroadcastRecursive(const engine::Ref<engine::GameObject>& target, std::string_view name,
                                     std::span<const engine::Variant> args) {
    engine::BroadcastMessage(target, name, EffectiveArguments(args));
}

void CommonUtils::BroadcastRecursiveFrom(const engine::Ref<engine::Component>& component,
                                         std::string_view name, std::span<const engine::Variant> args) {
    BroadcastRecursive(component->get_gameObject(), name, args);
}

}  // namespace game
