// BaseEventData: what every UI event carries; AxisEventData: a navigation move.
#pragma once

#include "engine/base/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/object/GameObject.h"

namespace engine {

class EventSystem;

/// The direction of a navigation move.
ENUM_TABLE(MoveDirection, (Left, 0), (Up, 1), (Right, 2), (Down, 3), (None, 4))

/// The event system it came from and whether a handler used it up.
class BaseEventData {
public:
    explicit BaseEventData(Ref<EventSystem> eventSystem = Ref<EventSystem>()) : eventSystem_(eventSystem) {}
    virtual ~BaseEventData() = default;

    Ref<EventSystem> get_eventSystem() const noexcept { return eventSystem_; }
    bool get_used() const noexcept { return used_; }
    void Use() noexcept { used_ = true; }
    void Reset() noexcept { used_ = false; }
    /// The event system's selected object.
    Ref<GameObject> get_selectedObject() const;
    void set_selectedObject(Ref<GameObject> value);

private:
    Ref<EventSystem> eventSystem_;
    bool used_ = false;
};

/// A move: its direction and the raw vector.
class AxisEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    Vector2 moveVector;
    MoveDirection moveDir = MoveDirection::None;
};

}  // namespace engine
