// The MonoBehaviour members behind coroutines and delayed calls, forwarding to the player's scheduler.
#include "engine/object/MonoBehaviour.h"

#include <utility>

#include "engine/runtime/CoroutineScheduler.h"

namespace engine {

// Each member here looks up the current scheduler afresh on every call and hands it this behaviour
// as the owner; no scheduling state is kept in these functions. The handle is moved on, but any
// copy the caller kept still names the same routine.
Coroutine MonoBehaviour::StartCoroutine(Routine routine) {
    return CoroutineScheduler::Current().Start(*this, std::move(routine));
}

void MonoBehaviour::StopCoroutine(const Coroutine& coroutine) {
    CoroutineScheduler::Current().Stop(*this, coroutine);
}

// Matches by routine identity, so a copy kept from before the start will do when the Coroutine
// returned by StartCoroutine was not stored.
void MonoBehaviour::StopCoroutine(const Routine& routine) {
    CoroutineScheduler::Current().Stop(*this, routine);
}

void MonoBehaviour::StopAllCoroutines() {
    CoroutineScheduler::Current().StopAll(*this);
}

void MonoBehaviour::Invoke(std::string_view methodName, float seconds) {
    CoroutineScheduler::Current().Invoke(*this, methodName, seconds);
}

void MonoBehaviour::CancelInvoke() {
    CoroutineScheduler::Current().CancelInvoke(*this);
}

void MonoBehaviour::CancelInvoke(std::string_view methodName) {
    CoroutineScheduler::Current().CancelInvoke(*this, methodName);
}

bool MonoBehaviour::IsInvoking(std::string_view methodName) const {
    return CoroutineScheduler::Current().IsInvoking(*this, methodName);
}

}  // namespace engine
