// PointerEventData: one pointer (the mouse or a touch) as the event system follows it, and what a
// raycast found under it.
#pragma once

#include <cstdint>

#include "engine/base/EnumTable.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/BaseEventData.h"

namespace engine {

class Camera;
class Graphic;

/// Which mouse button (touches are `Left`).
ENUM_TABLE(InputButton, (Left, 0), (Right, 1), (Middle, 2))

/// The graphic a raycast hit and where.
struct RaycastResult {
    Ref<GameObject> gameObject;
    Ref<Camera> eventCamera;
    /// Higher is on top: canvases by (overlay, sorting layer, order), then the graphic's drawing place.
    int32_t sortingLayer = 0;
    int32_t sortingOrder = 0;
    int32_t depth = 0;
    Vector3 worldPosition;
    Vector2 screenPosition;

    bool get_isValid() const { return static_cast<bool>(gameObject); }
};

/// Press, drag and hover state of one pointer. Touches are pointers by finger id, the mouse's left
/// button pointer -1.
class PointerEventData : public BaseEventData {
public:
    using BaseEventData::BaseEventData;

    /// The object under the pointer that got the enter event.
    Ref<GameObject> pointerEnter;
    /// The object that took the press (or would take the click).
    Ref<GameObject> pointerPress;
    /// The press object of the last press.
    Ref<GameObject> lastPress;
    /// The object the press went down on, handled or not.
    Ref<GameObject> rawPointerPress;
    /// The object that takes the drag.
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    int32_t pointerId = -1;
    /// Pixels from the screen's lower left.
    Vector2 position;
    /// Movement since the last frame.
    Vector2 delta;
    Vector2 pressPosition;
    /// Unscaled seconds of the last press.
    float clickTime = 0.0f;
    int32_t clickCount = 0;
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;

    /// The camera of the canvas the press went down on (null for overlays).
    Ref<Camera> get_pressEventCamera() const { return pointerPressRaycast.eventCamera; }
    /// The camera of the canvas under the pointer.
    Ref<Camera> get_enterEventCamera() const { return pointerCurrentRaycast.eventCamera; }
    bool IsPointerMoving() const noexcept { return delta.get_sqrMagnitude() > 0.0f; }
};

}  // namespace engine
