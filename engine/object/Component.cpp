// Component and Behaviour: forwards to the owning game object, and the enabled switch.
#include "engine/object/Component.h"

#include "engine/object/Behaviour.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Transform.h"

namespace engine {

// Answers name, tag and transform calls from the owning game object, so these are stored once and
// a rename through one component shows on its siblings. The Behaviour part keeps its own switch
// and tells Lifecycle when it flips.
Ref<GameObject> Component::get_gameObject() const {
    return Ref<GameObject>(gameObject_);
}

Ref<Transform> Component::get_transform() const {
    return gameObject_->get_transform();
}

const std::string& Component::get_name() const {
    return gameObject_->get_name();
}

void Component::set_name(std::string value) {
    gameObject_->set_name(std::move(value));
}

const std::string& Component::get_tag() const {
    return gameObject_->get_tag();
}

void Component::set_tag(std::string_view value) {
    gameObject_->set_tag(value);
}

bool Component::CompareTag(std::string_view tag) const {
    return gameObject_->CompareTag(tag);
}

void Behaviour::set_enabled(bool value) {
    // Setting the current value again must not notify Lifecycle a second time.
    if (enabled_ == value) {
        return;
    }
    // Stored before the call, so callbacks it runs already read the new value.
    enabled_ = value;
    Lifecycle::EnabledChanged(*this);
}

bool Behaviour::get_isActiveAndEnabled() const {
    return enabled_ && get_gameObject()->get_activeInHierarchy();
}

}  // namespace engine
