// ExecuteEvents: the UI event handler interfaces and how an event reaches the components that handle it.
#pragma once

#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/CallbackGuard.h"
#include "engine/object/GameObject.h"
#include "engine/object/Transform.h"
#include "engine/ui/BaseEventData.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

/// The base of every handler interface a component may implement.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class IMoveHandler : public virtual IEventSystemHandler {
public:
    virtual void OnMove(AxisEventData& eventData) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler : public virtual IEventSystemHandler {
public:
    virtual void OnCancel(BaseEventData& eventData) = 0;
};
/// Called each frame on the selected object (typing into an input field).
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
public:
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};

/// Events go to the handlers of one object: its components implementing the interface that are enabled
/// behaviours on an object active in the hierarchy, in component order; each call is a catch boundary.
class ExecuteEvents {
public:
    /// Whether `object` has a handler of `Handler` now.
    template <typename Handler>
    static bool CanHandle(const GameObject& object) {
        if (!object.get_activeInHierarchy()) {
            return false;
        }
        for (const Ref<Behaviour>& behaviour : object.GetComponents<Behaviour>()) {
            if (behaviour->get_enabled() && dynamic_cast<Handler*>(behaviour.Get()) != nullptr) {
                return true;
            }
        }
        return false;
    }

    /// Calls `method` on each handler of `target`; true when there was one.
    template <typename Handler, typename Data>
    static bool Execute(const Ref<GameObject>& target, Data& data, void (Handler::*method)(Data&),
                        const char* callback) {
        const GameObject* object = target.Get();
        if (object == nullptr || !object->get_activeInHierarchy()) {
            return false;
        }
        std::vector<Ref<Behaviour>> handlers;
        for (Ref<Behaviour>& behaviour : object->GetComponents<Behaviour>()) {
            if (behaviour->get_enabled() && dynamic_cast<Handler*>(behaviour.Get()) != nullptr) {
                handlers.push_back(std::move(behaviour));
            }
        }
        for (const Ref<Behaviour>& handle : handlers) {
            Behaviour* behaviour = handle.Get();
            if (behaviour == nullptr || !behaviour->get_isActiveAndEnabled()) {
                continue;
            }
            Handler* handler = dynamic_cast<Handler*>(behaviour);
            CallGuarded(*behaviour, callback, [&] { (handler->*method)(data); });
        }
        return !handlers.empty();
    }

    /// `object` or its nearest ancestor with a handler of `Handler`; null when none.
    template <typename Handler>
    static Ref<GameObject> GetEventHandler(const Ref<GameObject>& object) {
        for (const GameObject* at = object.Get(); at != nullptr;) {
            if (CanHandle<Handler>(*at)) {
                return Ref<GameObject>(const_cast<GameObject*>(at));
            }
            const Ref<Transform> parent = at->get_transform()->get_parent();
            at = parent ? parent->get_gameObject().Get() : nullptr;
        }
        return Ref<GameObject>();
    }

    /// Executes on the object `GetEventHandler` finds; returns it (null when none handled).
    template <typename Handler, typename Data>
    static Ref<GameObject> ExecuteHierarchy(const Ref<GameObject>& root, Data& data,
                                            void (Handler::*method)(Data&), const char* callback) {
        const Ref<GameObject> handler = GetEventHandler<Handler>(root);
        if (handler) {
            Execute<Handler>(handler, data, method, callback);
        }
        return handler;
    }
};

}  // namespace engine
