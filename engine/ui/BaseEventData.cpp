// BaseEventData: the selection it reaches through its event system.
#include "engine/ui/BaseEventData.h"

#include "engine/ui/EventSystem.h"

namespace engine {

Ref<GameObject> BaseEventData::get_selectedObject() const {
    const EventSystem* system = eventSystem_.Get();
    return system != nullptr ? system->get_currentSelectedGameObject() : Ref<GameObject>();
}

void BaseEventData::set_selectedObject(Ref<GameObject> value) {
    if (EventSystem* system = eventSystem_.Get()) {
        system->SetSelectedGameObject(value);
    }
}

}  // namespace engine
