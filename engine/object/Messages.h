// Messages by name: delivery to an object's script components, down a tree, and animation events.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/object/AnimationEvent.h"
#include "engine/object/GameObject.h"
#include "engine/object/Variant.h"

namespace engine {

/// Calls `name(args)` on each script component of `target` in component order, inactive object and
/// disabled components included. Each component receives it when its class, or a base below
/// `MonoBehaviour`, registered a method of that name whose parameters match the argument kinds exactly
/// (no arguments: a lookup by name alone, which raises `ArgumentError` when that name only takes
/// parameters). A receiver's exception stops the delivery and propagates; an unknown name does nothing.
/// Returns the number of components that received it. A null target raises `NullReferenceError`.
int32_t SendMessage(const Ref<GameObject>& target, std::string_view name, std::span<const Variant> args = {});

/// `SendMessage` on `target` and, depth first in sibling order, every descendant, skipping objects that
/// are not active themselves with their whole subtrees (an inactive `target` receives nothing). The
/// child count is read again before each child.
void BroadcastMessage(const Ref<GameObject>& target, std::string_view name,
                      std::span<const Variant> args = {});

/// Delivers a clip event to every script component of `target` in component order, enabled or not: the
/// first method named `event.functionName` taking nothing or one string, float, int or object parameter
/// gets the matching argument (an object argument that is not of the parameter's type arrives as null).
/// Each call is a catch boundary. Without any receiver, an event that requires one logs an error.
/// Returns the number of receivers.
int32_t SendAnimationEvent(const Ref<GameObject>& target, const AnimationEvent& event);

}  // namespace engine
