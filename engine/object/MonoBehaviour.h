// MonoBehaviour: the base of script components, with the frame and application callbacks.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/object/Behaviour.h"
#include "engine/object/InlineVector.h"

namespace engine {

class Coroutine;
class RenderTexture;
class Routine;

/// The script base: by-name lookups stop below it; the frame loop drives its callbacks.
class MonoBehaviour : public Behaviour {
    ENGINE_TYPE(MonoBehaviour, Behaviour, "Engine.MonoBehaviour")

public:
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnApplicationQuit() {}
    virtual void OnApplicationFocus(bool hasFocus) { (void)hasFocus; }
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnPreRender() {}
    virtual void OnPostRender() {}
    virtual void OnRenderImage(Ref<RenderTexture> source, Ref<RenderTexture> destination) {
        (void)source;
        (void)destination;
        renderImageNotOverridden = true;
    }
    /// Set by the default `OnRenderImage`: the renderer's image chain clears it before each call and so
    /// learns which classes take part. Main thread only.
    static inline bool renderImageNotOverridden = false;
    virtual void OnWillRenderObject() {}

    // Coroutines and delayed calls; the frame loop (engine/runtime, whose headers complete `Routine` and
    // `Coroutine`) defines these.

    /// Runs `routine` on this behaviour up to its first yield before returning. On an object inactive in
    /// the hierarchy it logs an error and returns a null handle; a null routine raises
    /// `ArgumentNullError`, one already started `InvalidOperationError`.
    Coroutine StartCoroutine(Routine routine);
    /// Stops a coroutine of this behaviour (its frame is destroyed; a running one finishes its step).
    /// Null, finished or foreign handles do nothing.
    void StopCoroutine(const Coroutine& coroutine);
    /// Stops the coroutines of this behaviour started with this very routine.
    void StopCoroutine(const Routine& routine);
    /// Stops every coroutine of this behaviour.
    void StopAllCoroutines();
    /// Calls the registered parameterless method `methodName` after `seconds` of scaled time, at the
    /// earliest in the next frame; an unknown name logs an error and schedules nothing.
    void Invoke(std::string_view methodName, float seconds);
    /// Cancels every delayed call of this behaviour, or those of one method.
    void CancelInvoke();
    void CancelInvoke(std::string_view methodName);
    /// True while a delayed call of `methodName` waits on this behaviour.
    bool IsInvoking(std::string_view methodName) const;

    /// The global sequence number of this behaviour's first `OnEnable` (0 before it); update lists and
    /// pending `Start`s order by it.
    uint64_t get_firstEnableSequence() const noexcept { return firstEnableSequence_; }

protected:
    MonoBehaviour() = default;

private:
    friend class Lifecycle;
    friend class UpdateLists;
    friend class CoroutineScheduler;

    uint64_t firstEnableSequence_ = 0;
    // The frame loop's bookkeeping, so it finds this behaviour's entries without a search: its place in
    // the update lists (execution order, index; -1: none), its running coroutines in start order, and
    // how many delayed calls wait on it.
    int32_t updateOrder_ = 0;
    int32_t updateSlot_ = -1;
    InlineVector<uint64_t, 2> routines_;
    int32_t invokeCount_ = 0;
};

}  // namespace engine
