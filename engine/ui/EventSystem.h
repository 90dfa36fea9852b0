// EventSystem: the current selection and the frame's UI input: pointers, navigation, the selected
// object's update.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/object/MonoBehaviour.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class PointerInputModule;

/// The first enabled one on an active object is `current`; the UI phase lets it process the frame:
/// first the selected object's update (an input field typing), then, while `sendNavigationEvents` is on
/// and that update did not use the frame, move (arrow keys), submit (Return, keypad Enter) and cancel
/// (Escape) to the selected object; then every touch and, without touches, the mouse's left button as
/// pointers. Selection changes are synchronous: `OnDeselect` on the old object, then `OnSelect` on the
/// new one; selecting the selected object sends nothing; disabling it keeps it selected.
class EventSystem final : public MonoBehaviour {
    ENGINE_TYPE(EventSystem, MonoBehaviour, "Engine.EventSystem")

public:
    EventSystem();
    ~EventSystem() override;

    /// The current event system, or null.
    static Ref<EventSystem> get_current();

    Ref<GameObject> get_currentSelectedGameObject() const noexcept { return selected_; }
    /// Selects `selected` (null clears); a call made while a selection change runs its handlers is
    /// refused with an error line.
    void SetSelectedGameObject(Ref<GameObject> selected);
    void SetSelectedGameObject(Ref<GameObject> selected, BaseEventData& eventData);
    bool get_alreadySelecting() const noexcept { return selecting_; }
    bool get_sendNavigationEvents() const noexcept { return sendNavigationEvents_; }
    void set_sendNavigationEvents(bool value) noexcept { sendNavigationEvents_ = value; }
    /// Pixels a press must move before a drag begins.
    int32_t get_pixelDragThreshold() const noexcept { return pixelDragThreshold_; }
    void set_pixelDragThreshold(int32_t value) noexcept { pixelDragThreshold_ = value; }

    /// Whether pointer `pointerId` (-1 the mouse, else a finger) is over a UI object.
    bool IsPointerOverGameObject(int32_t pointerId = -1) const;
    /// The hits under `eventData`'s position, topmost first.
    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;

    /// The UI phase's work for this frame.
    void Process();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    static void Reflect(Reflector<EventSystem>& v);

    bool sendNavigationEvents_ = true;
    int32_t pixelDragThreshold_ = 5;
    Ref<GameObject> selected_;
    bool selecting_ = false;
    std::unique_ptr<PointerInputModule> module_;
};

}  // namespace engine
