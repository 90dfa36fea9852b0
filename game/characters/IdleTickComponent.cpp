// The idle tick component's registration.
#include "game/characters/IdleTickComponent.h"

#include "engine/base/Delegate.h"
#include "engine/base/Exception.h"
#include "game/core/ObjectUtil.h"
#include "game/core/TickScheduler.h"

namespace game {

// Keeps an empty handler registered with the tick scheduler for as long as the component is
// enabled. Awake builds the key that both registration and removal use, so it has to run before
// OnEnable.
void IdleTickComponent::Reflect(engine::Reflector<IdleTickComponent>& v) {
    v.runtimeField("ObjectKey", &IdleTickComponent::ObjectKey);
}

void IdleTickComponent::Awake() {
    ObjectKey = ObjectUtil::ObjectKey(this);
}

void IdleTickComponent::OnEnable() {
    engine::CheckNotNull(TickScheduler::Instance, "TickScheduler.Instance");
    TickScheduler::Instance->Register(ObjectKey, engine::MakeDelegate(this, &IdleTickComponent::OnTick));
}

void IdleTickComponent::OnDisable() {
    // The scheduler may already be gone at this point, which is accepted here but not in OnEnable.
    if (TickScheduler::Instance) {
        TickScheduler::Instance->Unregister(ObjectKey,
                                            engine::MakeDelegate(this, &IdleTickComponent::OnTick));
    }
}

}  // namespace game
