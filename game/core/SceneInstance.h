// PublishInstance: how scene singletons make themselves the shared instance.
#pragma once

#include <string_view>

#include "engine/base/StaticsRegistry.h"
#include "engine/object/Ref.h"

namespace game {

/// Makes `self` the instance held in `slot` (a class's static `Instance`) and has the statics reset
/// clear it again, under `name`.
template <typename T>
void PublishInstance(engine::Ref<T>& slot, T* self, std::string_view name) {
    slot = self;
    engine::StaticsRegistry::Register(name, [&slot] { slot = nullptr; });
}

}  // namespace game
