// PointerInputModule: turns the frame's engine input into UI events for an event system.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/ui/PointerEventData.h"

namespace engine {

class EventSystem;

/// One per event system. Each pointer: the topmost hit under it; a press sends down to the first
/// handling object from the hit upwards (or finds the click handler), selects what the press went down
/// on unless the selection is elsewhere (then clears it) and prepares a drag; moving past the drag
/// threshold begins the drag (a press that is not the drag's gets its up at once and no click); release
/// sends up, a click when it ends over the press's click handler, and ends a drag; hover changes send
/// exit and enter along the hierarchy. A touch is a pointer from its first frame to the frame it ends
/// (then exit); the mouse is pointer -1 and only counts while no finger touches.
class PointerInputModule {
public:
    /// The frame's events for `system` (see `EventSystem::Process`).
    void Process(EventSystem& system);
    /// The pointer followed under `pointerId`, or null.
    const PointerEventData* GetPointer(int32_t pointerId) const;

private:
    PointerEventData& PointerFor(EventSystem& system, int32_t pointerId, const Vector2& position,
                                 bool& created);
    void ProcessPointer(EventSystem& system, PointerEventData& pointer, bool pressed, bool released);
    void ProcessPress(EventSystem& system, PointerEventData& pointer, bool pressed, bool released);
    void ProcessDrag(EventSystem& system, PointerEventData& pointer);
    static void HandlePointerExitAndEnter(PointerEventData& pointer, const Ref<GameObject>& entered);
    bool SendUpdateSelected(EventSystem& system);
    void SendNavigation(EventSystem& system);

    std::map<int32_t, std::unique_ptr<PointerEventData>> pointers_;
};

}  // namespace engine
