// MonoBehaviour: the base of script components, with the frame and application callbacks.
#pragma once

#include <cstdint>

#include "engine/object/Behaviour.h"

namespace engine {

class RenderTexture;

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
    }
    virtual void OnWillRenderObject() {}

    /// The global sequence number of this behaviour's first `OnEnable` (0 before it); update lists and
    /// pending `Start`s order by it.
    uint64_t get_firstEnableSequence() const noexcept { return firstEnableSequence_; }

protected:
    MonoBehaviour() = default;

private:
    friend class Lifecycle;

    uint64_t firstEnableSequence_ = 0;
};

}  // namespace engine
