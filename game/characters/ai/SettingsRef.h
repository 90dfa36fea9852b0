// SettingsRef: a behaviour's handle to its entry in one of its controller's settings arrays.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/Exception.h"
#include "engine/base/NumberText.h"
#include "engine/object/Ref.h"
#include "game/characters/ai/BehaviourController.h"

namespace game {

/// Reaches the entry through the controller on every use, so it stays valid while content or tests
/// resize the array; an index past the end raises `IndexOutOfRangeError`, a destroyed controller
/// `NullReferenceError`.
template <typename S>
class SettingsRef {
public:
    using Array = std::vector<S> BehaviourController::*;

    SettingsRef() = default;
    SettingsRef(engine::Ref<BehaviourController> controller, Array array, int32_t index)
        : controller_(std::move(controller)), array_(array), index_(index) {}

    /// The first entry named `name` in `controller`'s `array` (called `arrayName`), with `Init` run on
    /// it. A missing one raises `NullReferenceError` naming `typeName` (the behaviour type asking), the
    /// array and the entry.
    static SettingsRef Lookup(BehaviourController& controller, Array array, std::string_view arrayName,
                              const std::string& name, std::string_view typeName) {
        const std::vector<S>& list = controller.*array;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].name == name) {
                SettingsRef found(engine::Ref<BehaviourController>(&controller), array,
                                  static_cast<int32_t>(i));
                found->Init();
                return found;
            }
        }
        throw engine::NullReferenceError(std::string(typeName) + "::" + std::string(typeName) + ": no " +
                                         std::string(arrayName) + " entry named '" + name + "'");
    }

    S& get() const {
        engine::CheckNotNull(controller_, "BehaviourController");
        engine::CheckNotNull(array_, "SettingsRef.array");
        std::vector<S>& list = (*controller_).*array_;
        if (index_ < 0 || static_cast<size_t>(index_) >= list.size()) {
            throw engine::IndexOutOfRangeError("SettingsRef::get: settings entry " +
                                               engine::NumberText::Format(index_) + " is gone");
        }
        return list[static_cast<size_t>(index_)];
    }
    S* operator->() const { return &get(); }
    S& operator*() const { return get(); }

private:
    engine::Ref<BehaviourController> controller_;
    Array array_ = nullptr;
    int32_t index_ = -1;
};

}  // namespace game
