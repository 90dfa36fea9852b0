// Object statics: destroy requests, immediate destruction, keeping roots across loads; handle errors.
#include "engine/object/Object.h"

#include <string>

#include "engine/base/Exception.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Lifecycle.h"
#include "engine/object/Scene.h"
#include "engine/object/Transform.h"

namespace engine {

namespace detail {

// The id alone tells the two cases apart: index 0 is never given to an object, so any other index
// means the handle once referred to one.
void ThrowDeadReference(ObjectId id, const TypeInfo& type) {
    if (id.IsNone()) {
        throw NullReferenceError("Object reference not set: a null " + type.get_name() + " handle was used");
    }
    throw NullReferenceError("The object of type '" + type.get_name() +
                             "' has been destroyed but is still being accessed");
}

void ThrowInvalidRefCast(const Object& object, const TypeInfo& target) {
    throw InvalidCastError("Cannot cast an object of type '" + object.GetType().get_name() + "' to '" +
                           target.get_name() + "'");
}

}  // namespace detail

void Object::Destroy(Ref<Object> object, float seconds) {
    if (object) {
        // The request carries the id, not a pointer; if the object dies first, its slot's
        // generation has moved on and the id cannot resolve to a later object there.
        Lifecycle::QueueDestroy(object.get_id(), seconds);
    }
}

void Object::DestroyImmediate(Ref<Object> object) {
    if (Object* target = object.Get()) {
        Lifecycle::DestroyNow(*target);
    }
}

void Object::DontDestroyOnLoad(Ref<Object> object) {
    Object* target = object.Get();
    if (target == nullptr) {
        return;
    }
    // A game object is used directly and a component stands for the one it sits on. Any other
    // object, such as an asset, leaves this null and the call ends silently.
    GameObject* gameObject = dynamic_cast<GameObject*>(target);
    if (gameObject == nullptr) {
        if (auto* component = dynamic_cast<Component*>(target)) {
            gameObject = component->get_gameObject().Get();
        }
    }
    if (gameObject == nullptr) {
        return;
    }
    // A child is refused with a warning and stays where it is; its root is not moved in its place.
    if (gameObject->transform_->parent_ != nullptr) {
        EngineLog(EngineLogKind::Warning, "Object::DontDestroyOnLoad: '" + gameObject->get_name() +
                                              "' is not a root object; only roots are kept across loads");
        return;
    }
    SceneList::MoveRootToScene(Ref<GameObject>(gameObject), SceneList::get_dontDestroyOnLoadScene());
}

}  // namespace engine
