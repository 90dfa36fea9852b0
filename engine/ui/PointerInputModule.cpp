// Pointers, navigation and the selected object's update, as events.
#include "engine/ui/PointerInputModule.h"

#include <vector>

#include "engine/input/Input.h"
#include "engine/runtime/Time.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"

namespace engine {
namespace {

// Turns the frame's input into UI events. `Process` first updates the selected object, then sends
// navigation unless that update was used, then handles either the touches or the mouse. Each
// pointer keeps its state in `pointers_` between frames; `PointerFor` refreshes its position and
// raycast, after which press, hover and drag work on that same state. The press step has to
// precede the drag step, since it decides which object may be dragged. Handlers run in the middle
// of all this and can change the selection or destroy the event system.
constexpr float kDoubleClickSeconds = 0.3f;

// The object itself and its ancestors, nearest first.
std::vector<Ref<GameObject>> Chain(const Ref<GameObject>& object) {
    // An empty reference gives an empty chain, so hovering over nothing needs no special case in
    // `HandlePointerExitAndEnter`.
    std::vector<Ref<GameObject>> chain;
    for (GameObject* at = object.Get(); at != nullptr;) {
        chain.emplace_back(at);
        const Ref<Transform> parent = at->get_transform()->get_parent();
        at = parent ? parent->get_gameObject().Get() : nullptr;
    }
    return chain;
}

bool Contains(const std::vector<Ref<GameObject>>& chain, const Ref<GameObject>& object) {
    for (const Ref<GameObject>& entry : chain) {
        if (entry == object) {
            return true;
        }
    }
    return false;
}

}  // namespace

// The map keeps ownership. A touch's entry is erased when the finger lifts, so callers should not
// hold on to the result; ids without an entry give null.
const PointerEventData* PointerInputModule::GetPointer(int32_t pointerId) const {
    const auto found = pointers_.find(pointerId);
    return found != pointers_.end() ? found->second.get() : nullptr;
}

PointerEventData& PointerInputModule::PointerFor(EventSystem& system, int32_t pointerId,
                                                 const Vector2& position, bool& created) {
    // Indexing adds an empty slot for a new id. The data sits behind a `unique_ptr`, so the
    // returned reference stays valid when other pointers are added.
    std::unique_ptr<PointerEventData>& slot = pointers_[pointerId];
    created = !slot;
    if (created) {
        slot = std::make_unique<PointerEventData>(Ref<EventSystem>(&system));
        slot->pointerId = pointerId;
        // Starting at the current position makes the first delta zero rather than a jump from the
        // origin.
        slot->position = position;
    }
    slot->Reset();
    // Needs the old position, so it comes before the assignment: from (10, 10) to (13, 14) the
    // delta is (3, 4).
    slot->delta = position - slot->position;
    slot->position = position;
    std::vector<RaycastResult> hits;
    system.RaycastAll(*slot, hits);
    // With no hit the result is empty, and the later steps then treat the pointer as over nothing.
    slot->pointerCurrentRaycast = hits.empty() ? RaycastResult() : hits.front();
    return *slot;
}

void PointerInputModule::Process(EventSystem& system) {
    // Tested again after steps that run handlers, because a handler may destroy the system.
    const Ref<EventSystem> alive(&system);
    const bool used = SendUpdateSelected(system);
    if (!alive) {
        return;
    }
    if (system.get_sendNavigationEvents() && !used) {
        SendNavigation(system);
    }
    const std::vector<Touch> touches = Input::get_touches();
    for (const Touch& touch : touches) {
        if (!alive) {
            return;
        }
        bool created = false;
        PointerEventData& pointer = PointerFor(system, touch.fingerId, touch.position, created);
        const bool pressed = touch.phase == TouchPhase::Began;
        const bool released = touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled;
        ProcessPress(system, pointer, pressed, released);
        // A lifted finger has already left its objects inside `ProcessPress`. Its entry is erased,
        // so a later touch with the same id starts without any press history.
        if (!released) {
            HandlePointerExitAndEnter(pointer, pointer.pointerCurrentRaycast.gameObject);
            ProcessDrag(system, pointer);
        } else {
            pointers_.erase(touch.fingerId);
        }
    }
    // A frame with any touch does not process the mouse pointer.
    if (!touches.empty() || !alive) {
        return;
    }
    const Vector3 mouse = Input::get_mousePosition();
    bool created = false;
    PointerEventData& pointer = PointerFor(system, -1, Vector2(mouse.x, mouse.y), created);
    ProcessPress(system, pointer, Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0));
    HandlePointerExitAndEnter(pointer, pointer.pointerCurrentRaycast.gameObject);
    ProcessDrag(system, pointer);
}

// Both blocks run when a button goes down and up within one frame, press first, so such a short
// click is not lost.
void PointerInputModule::ProcessPress(EventSystem& system, PointerEventData& pointer, bool pressed,
                                      bool released) {
    const Ref<GameObject> over = pointer.pointerCurrentRaycast.gameObject;
    if (pressed) {
        pointer.eligibleForClick = true;
        // A zero delta makes `ProcessDrag` return early, so no drag starts in the frame of the
        // press.
        pointer.delta = Vector2::zero;
        pointer.dragging = false;
        // Reset before `OnInitializePotentialDrag` is sent, so a handler of that event can switch
        // the threshold off for this press.
        pointer.useDragThreshold = true;
        pointer.pressPosition = pointer.position;
        pointer.pointerPressRaycast = pointer.pointerCurrentRaycast;
        // A press elsewhere than the selection's object clears it; the pressed selectable selects itself.
        if (ExecuteEvents::GetEventHandler<ISelectHandler>(over) != system.get_currentSelectedGameObject()) {
            system.SetSelectedGameObject(Ref<GameObject>(), pointer);
        }
        // A finger has no hover before it touches, so entering here makes `OnPointerEnter` arrive
        // before `OnPointerDown`.
        HandlePointerExitAndEnter(pointer, over);
        Ref<GameObject> press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            over, pointer, &IPointerDownHandler::OnPointerDown, "OnPointerDown");
        if (!press) {
            // When nothing takes the down event, the click handler becomes the press object, so
            // objects that only handle clicks still work.
            press = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        }
        const float now = Time::get_unscaledTime();
        // Presses on the same object at 10.0 and 10.2 seconds count 2, while a second one at 10.5
        // starts again at 1. The time runs from press to press, and `lastPress` is only set on
        // release.
        if (press && press == pointer.lastPress && now - pointer.clickTime < kDoubleClickSeconds) {
            ++pointer.clickCount;
        } else {
            pointer.clickCount = 1;
        }
        pointer.clickTime = now;
        pointer.pointerPress = press;
        pointer.rawPointerPress = over;
        pointer.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(over);
        if (pointer.pointerDrag) {
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                pointer.pointerDrag, pointer, &IInitializePotentialDragHandler::OnInitializePotentialDrag,
                "OnInitializePotentialDrag");
        }
    }
    if (released) {
        // The up event goes to the object that took the press, wherever the pointer is now. A
        // click also needs the release to be over that same click handler and no drag to have
        // cancelled it.
        ExecuteEvents::Execute<IPointerUpHandler>(pointer.pointerPress, pointer,
                                                  &IPointerUpHandler::OnPointerUp, "OnPointerUp");
        const Ref<GameObject> clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(over);
        if (pointer.pointerPress && pointer.pointerPress == clickHandler && pointer.eligibleForClick) {
            ExecuteEvents::Execute<IPointerClickHandler>(
                pointer.pointerPress, pointer, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
        }
        // `dragging` is only set after `OnBeginDrag`, so an end is not sent for a drag that never
        // began.
        if (pointer.pointerDrag && pointer.dragging) {
            ExecuteEvents::Execute<IEndDragHandler>(pointer.pointerDrag, pointer, &IEndDragHandler::OnEndDrag,
                                                    "OnEndDrag");
        }
        pointer.eligibleForClick = false;
        // Copied before `pointerPress` is cleared, for the double-click test of the next press. If
        // a drag took the press away this is empty, and the next press counts 1.
        pointer.lastPress = pointer.pointerPress;
        pointer.pointerPress = Ref<GameObject>();
        pointer.rawPointerPress = Ref<GameObject>();
        pointer.dragging = false;
        pointer.pointerDrag = Ref<GameObject>();
        // A lifted finger is gone: it leaves what it was over.
        if (pointer.pointerId >= 0) {
            HandlePointerExitAndEnter(pointer, Ref<GameObject>());
        }
    }
}

void PointerInputModule::ProcessDrag(EventSystem& system, PointerEventData& pointer) {
    // A pointer that stays still sends no drag events, even in the middle of a drag.
    if (!pointer.pointerDrag || !pointer.IsPointerMoving()) {
        return;
    }
    if (!pointer.dragging) {
        const float threshold = static_cast<float>(system.get_pixelDragThreshold());
        // Squared lengths are compared to avoid a root. With a threshold of 10, a move of (6, 8)
        // gives 100 and starts the drag, while (6, 7) gives 85 and does not. The distance is from
        // the press, so slow movement adds up.
        if (!pointer.useDragThreshold ||
            (pointer.pressPosition - pointer.position).get_sqrMagnitude() >= threshold * threshold) {
            ExecuteEvents::Execute<IBeginDragHandler>(pointer.pointerDrag, pointer,
                                                      &IBeginDragHandler::OnBeginDrag, "OnBeginDrag");
            pointer.dragging = true;
        }
    }
    if (!pointer.dragging) {
        return;
    }
    // The drag belongs to another object than the press, so the pressed one gets its up event
    // early and loses the click. When both are the same object the press is kept, and a release
    // over it can still click.
    if (pointer.pointerPress != pointer.pointerDrag) {
        ExecuteEvents::Execute<IPointerUpHandler>(pointer.pointerPress, pointer,
                                                  &IPointerUpHandler::OnPointerUp, "OnPointerUp");
        pointer.eligibleForClick = false;
        pointer.pointerPress = Ref<GameObject>();
        pointer.rawPointerPress = Ref<GameObject>();
    }
    ExecuteEvents::Execute<IDragHandler>(pointer.pointerDrag, pointer, &IDragHandler::OnDrag, "OnDrag");
}

// Compares the ancestor chains of the old and new object and notifies only where they differ.
// Moving from C to its sibling D under B sends an exit to C and an enter to D, and nothing to B.
// Exits run from the innermost object outwards, enters from the outermost inwards.
void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& pointer,
                                                   const Ref<GameObject>& entered) {
    if (pointer.pointerEnter == entered && entered) {
        return;
    }
    // Both chains are taken before any event is sent, so a handler that moves objects in the
    // hierarchy does not change who is notified.
    const std::vector<Ref<GameObject>> left = Chain(pointer.pointerEnter);
    const std::vector<Ref<GameObject>> now = Chain(entered);
    for (const Ref<GameObject>& object : left) {
        if (!Contains(now, object)) {
            ExecuteEvents::Execute<IPointerExitHandler>(object, pointer, &IPointerExitHandler::OnPointerExit,
                                                        "OnPointerExit");
        }
    }
    // Set between the two loops: exit handlers still see the old object in `pointerEnter`, enter
    // handlers the new one.
    pointer.pointerEnter = entered;
    for (auto it = now.rbegin(); it != now.rend(); ++it) {
        if (!Contains(left, *it)) {
            ExecuteEvents::Execute<IPointerEnterHandler>(*it, pointer, &IPointerEnterHandler::OnPointerEnter,
                                                         "OnPointerEnter");
        }
    }
}

bool PointerInputModule::SendUpdateSelected(EventSystem& system) {
    const Ref<GameObject> selected = system.get_currentSelectedGameObject();
    if (!selected) {
        return false;
    }
    BaseEventData data{Ref<EventSystem>(&system)};
    ExecuteEvents::Execute<IUpdateSelectedHandler>(selected, data, &IUpdateSelectedHandler::OnUpdateSelected,
                                                   "OnUpdateSelected");
    // True when the selected object claimed the frame's input, as a focused `InputField` does.
    return data.get_used();
}

void PointerInputModule::SendNavigation(EventSystem& system) {
    const Ref<GameObject> selected = system.get_currentSelectedGameObject();
    if (!selected) {
        return;
    }
    AxisEventData move{Ref<EventSystem>(&system)};
    // One direction per frame, tested in this order: with Left and Up pressed together only Left
    // is sent. `GetKeyDown` reports the press alone, so a held key does not repeat.
    if (Input::GetKeyDown(KeyCode::LeftArrow)) {
        move.moveDir = MoveDirection::Left;
        move.moveVector = Vector2(-1.0f, 0.0f);
    } else if (Input::GetKeyDown(KeyCode::RightArrow)) {
        move.moveDir = MoveDirection::Right;
        move.moveVector = Vector2(1.0f, 0.0f);
    } else if (Input::GetKeyDown(KeyCode::UpArrow)) {
        move.moveDir = MoveDirection::Up;
        move.moveVector = Vector2(0.0f, 1.0f);
    } else if (Input::GetKeyDown(KeyCode::DownArrow)) {
        move.moveDir = MoveDirection::Down;
        move.moveVector = Vector2(0.0f, -1.0f);
    }
    if (move.moveDir != MoveDirection::None) {
        ExecuteEvents::Execute<IMoveHandler>(selected, move, &IMoveHandler::OnMove, "OnMove");
        // A used move ends navigation for the frame, so submit and cancel are not sent.
        if (move.get_used()) {
            return;
        }
    }
    BaseEventData data{Ref<EventSystem>(&system)};
    // Read again because `OnMove` may have changed the selection; submit and cancel go to the
    // object selected now.
    const Ref<GameObject> current = system.get_currentSelectedGameObject();
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
        ExecuteEvents::Execute<ISubmitHandler>(current, data, &ISubmitHandler::OnSubmit, "OnSubmit");
    }
    // Shares `data` with the submit above, so a used submit suppresses cancel when both keys go
    // down in one frame.
    if (!data.get_used() && Input::GetKeyDown(KeyCode::Escape)) {
        ExecuteEvents::Execute<ICancelHandler>(current, data, &ICancelHandler::OnCancel, "OnCancel");
    }
}

}  // namespace engine
