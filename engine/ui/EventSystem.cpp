// EventSystem: the enabled systems, selection and the frame's processing.
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/base/StaticsRegistry.h"
#include "engine/object/Reflector.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/PointerInputModule.h"

namespace engine {
namespace {

// Tracks the enabled event systems, holds each one's selection, and hands the frame's input to the
// module it owns. The first live entry in the list is the current system, so enabling order
// decides. Both SetSelectedGameObject overloads end in the one that takes event data, where a flag
// keeps handlers from nesting a second change.
std::vector<Ref<EventSystem>>& EnabledSystems() {
    static std::vector<Ref<EventSystem>> systems;
    static const bool registered = [] {
        StaticsRegistry::Register("engine.ui.eventsystems", [] { EnabledSystems().clear(); });
        return true;
    }();
    (void)registered;
    return systems;
}

}  // namespace

EventSystem::EventSystem() : module_(std::make_unique<PointerInputModule>()) {}

// Defined here, where PointerInputModule is a complete type, because the unique_ptr must be able
// to delete it.
EventSystem::~EventSystem() = default;

void EventSystem::Reflect(Reflector<EventSystem>& v) {
    v.field("sendNavigationEvents", &EventSystem::sendNavigationEvents_)
        .field("pixelDragThreshold", &EventSystem::pixelDragThreshold_);
}

Ref<EventSystem> EventSystem::get_current() {
    for (const Ref<EventSystem>& system : EnabledSystems()) {
        if (system) {
            return system;
        }
    }
    return Ref<EventSystem>();
}

void EventSystem::OnEnable() {
    EnabledSystems().emplace_back(this);
}

void EventSystem::OnDisable() {
    std::vector<Ref<EventSystem>>& systems = EnabledSystems();
    const Ref<EventSystem> self(this);
    // The remaining entries keep their order, so when the current system is disabled the next
    // oldest takes over.
    systems.erase(std::remove(systems.begin(), systems.end(), self), systems.end());
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected) {
    BaseEventData eventData{Ref<EventSystem>(this)};
    SetSelectedGameObject(selected, eventData);
}

void EventSystem::SetSelectedGameObject(Ref<GameObject> selected, BaseEventData& eventData) {
    // Tested before the equality check, so a handler that reselects the same object is refused and
    // logged as well.
    if (selecting_) {
        EngineLog(EngineLogKind::Error, "EventSystem::SetSelectedGameObject: '" +
                                            (selected ? selected->get_name() : std::string("null")) +
                                            "' was selected while a selection change was running");
        return;
    }
    if (selected == selected_) {
        return;
    }
    selecting_ = true;
    // During OnDeselect the selection still reads as the old object; during OnSelect it already
    // reads as the new one. The flag covers both calls.
    const Ref<GameObject> previous = selected_;
    ExecuteEvents::Execute<IDeselectHandler>(previous, eventData, &IDeselectHandler::OnDeselect,
                                             "OnDeselect");
    selected_ = selected;
    ExecuteEvents::Execute<ISelectHandler>(selected, eventData, &ISelectHandler::OnSelect, "OnSelect");
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject(int32_t pointerId) const {
    const PointerEventData* pointer = module_->GetPointer(pointerId);
    // An id the module has no pointer for counts as not over anything.
    return pointer != nullptr && static_cast<bool>(pointer->pointerEnter);
}

void EventSystem::RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    // Only the position is used, and earlier contents of results are replaced rather than appended
    // to.
    results = GraphicRaycaster::RaycastAll(eventData.position);
}

void EventSystem::Process() {
    module_->Process(*this);
}

}  // namespace engine
